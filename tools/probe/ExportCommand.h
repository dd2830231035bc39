#pragma once
// probe export: one channel written to MP4 or AVI through a file site's
// export (ExportCommand.cpp).

#include <QStringList>

namespace probe {

int exportCommand(const QStringList &args);

} // namespace probe
