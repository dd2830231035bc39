#pragma once
// probe scan and probe build-tables: the folder scanner and the time-table
// builder run as the main window runs them (ScanCommand.cpp,
// BuildTablesCommand.cpp).

#include <QStringList>

namespace probe {

int scanCommand(const QStringList &args);
int buildTablesCommand(const QStringList &args);

} // namespace probe
