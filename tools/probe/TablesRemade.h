#pragma once
// Side files a reader found lying where it used them and had made again
// while a command played: one {"type":"table_remade","recording":..,
// "kept_as":..} line each, once the tables being made are written.

#include "Probe.h"
#include "TableMender.h"

#include <QJsonObject>
#include <QMutex>
#include <QPair>
#include <QVector>

namespace probe {

class TablesRemade
{
public:
    TablesRemade()
    {
        m_connection = QObject::connect(&TableMender::instance(), &TableMender::tableRemade,
                                        [this](const QString &recording, const QString &keptAs) {
                                            QMutexLocker lock(&m_mutex);
                                            m_made.append({recording, keptAs});
                                        });
    }
    // Not while the mender may still tell this one.
    ~TablesRemade()
    {
        TableMender::instance().waitIdle(3600 * 1000);
        QObject::disconnect(m_connection);
    }
    TablesRemade(const TablesRemade &) = delete;
    TablesRemade &operator=(const TablesRemade &) = delete;

    // After the source closed.
    void print()
    {
        TableMender::instance().waitIdle(3600 * 1000);
        QVector<QPair<QString, QString>> made;
        {
            QMutexLocker lock(&m_mutex);
            made = m_made;
        }
        for (const auto &m : made)
            printLine(QJsonObject{{"type", "table_remade"}, {"recording", m.first}, {"kept_as", m.second}});
    }

private:
    QMetaObject::Connection m_connection;
    QMutex m_mutex;
    QVector<QPair<QString, QString>> m_made;
};

} // namespace probe
