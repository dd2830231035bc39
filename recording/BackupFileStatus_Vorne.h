#pragma once
// Time-table builder for the recordings of this product family.
//
// A table comes from the recording's .idx file when there is one, else from
// a scan of its data units. Recordings and index files are only read; a
// table is written to a temporary file and renamed into place only when it
// is complete, so a failed or cancelled build leaves no file behind and an
// existing table is never rebuilt.

#include "BackupFileStatus.h"
#include "TimeTable.h"

#include <atomic>
#include <functional>

class FolderNames;

// Whether time tables may be written beside a recording.
using WritableCheck = std::function<bool(const QString &recordingPath)>;
// The recording and its folder are writable (false on read-only media).
bool recordingIsWritable(const QString &recordingPath);

class BackupFileStatus_Vorne : public BackupFileStatus
{
    Q_OBJECT
public:
    BackupFileStatus_Vorne();

    BackupFileStatus *setSiteId(BackupFileStatus *id) override;
    void setStatusFlag() override;
    void clearStatus() override;
    qulonglong siteId() const override;
    bool makeIndexFiles(QString folder, QStringList files) override;
    bool makeIndexFolder(QString folder) override;

    // The table of one recording: from its .idx when that works, else by a
    // scan. True when a usable table exists afterwards (built now or
    // before). A table that cannot be used (see recformat::timeTableProblem)
    // is built again; the damaged file is kept beside the new one with a
    // ".bad" suffix.
    bool buildTimeTable(const QString &path);
    // Where the last table built in place of a damaged one kept the old
    // one (its ".bad" path); empty when none was replaced.
    QString keptAs() const { return m_keptAs; }
    // The table from the recording's .idx alone.
    bool buildTimeTableFromIdx(const QString &path);

    void setWritableCheck(WritableCheck check) { m_writable = std::move(check); }

private:
    bool build(const QString &path, const FolderNames &names);
    // `table`: the name of the recording's existing table, or empty.
    bool hasUsableTable(const QString &path, const QString &table) const;
    bool store(const QString &path, const QString &table, const VORNE_STRUCTURE::ORVA_TTXFILE &record);
    bool recordFromIdx(const QString &path, const FolderNames &names, VORNE_STRUCTURE::ORVA_TTXFILE &record);
    bool recordFromScan(const QString &path, VORNE_STRUCTURE::ORVA_TTXFILE &record);

    // Kept for the pack's bookkeeping; no build consults them.
    std::atomic<quint8> m_status{1};
    std::atomic<quint16> m_counter16{0};
    std::atomic<quint8> m_counter8{0};
    std::atomic<BackupFileStatus *> m_siteId{nullptr};
    WritableCheck m_writable;
    QString m_keptAs;
};
