#include "ExportReasons.h"

#include "IExport.h"
#include "SkippedData.h"

#include <QCoreApplication>

QString exportReasonText(int reason)
{
    const char *text = nullptr;
    switch (reason) {
    case EXPORT_FAILURE_SOURCE_CUT_SHORT: text = QT_TRANSLATE_NOOP("ExportReason", "The recording was cut short."); break;
    case EXPORT_FAILURE_SOURCE_REMOVED: text = QT_TRANSLATE_NOOP("ExportReason", "The recording was removed."); break;
    case EXPORT_FAILURE_SOURCE_UNREADABLE: text = QT_TRANSLATE_NOOP("ExportReason", "The recording cannot be read."); break;
    case EXPORT_FAILURE_SOURCE_CHANGED:
        text = QT_TRANSLATE_NOOP("ExportReason", "The recording was replaced while it played.");
        break;
    case EXPORT_FAILURE_DISK_FULL: text = QT_TRANSLATE_NOOP("ExportReason", "The disk is full."); break;
    case EXPORT_FAILURE_NOT_WRITABLE: text = QT_TRANSLATE_NOOP("ExportReason", "The folder cannot be written."); break;
    case EXPORT_FAILURE_GONE: text = QT_TRANSLATE_NOOP("ExportReason", "The file or its folder was removed."); break;
    case EXPORT_FAILURE_TOO_LARGE: text = QT_TRANSLATE_NOOP("ExportReason", "The file is larger than the disk allows."); break;
    case EXPORT_FAILURE_NO_PICTURE: text = QT_TRANSLATE_NOOP("ExportReason", "No picture came to record."); break;
    case EXPORT_FAILURE_WRITE_ERROR: text = QT_TRANSLATE_NOOP("ExportReason", "The file could not be written."); break;
    default: text = QT_TRANSLATE_NOOP("ExportReason", "The channel cannot be recorded."); break;
    }
    return QCoreApplication::translate("ExportReason", text);
}

QString exportStretchText(const SkippedData &stretch)
{
    const auto tr = [](const char *text) { return QCoreApplication::translate("ExportReason", text); };
    const QString from = stretch.from.isValid() ? SkippedData::clockText(stretch.from)
                                                : tr(QT_TRANSLATE_NOOP("ExportReason", "the start of the file"));
    const QString to = stretch.to.isValid() ? SkippedData::clockText(stretch.to)
                                            : tr(QT_TRANSLATE_NOOP("ExportReason", "the end of the file"));
    return (stretch.soundOnly ? tr(QT_TRANSLATE_NOOP("ExportReason", "damaged sound skipped from %1 to %2"))
                              : tr(QT_TRANSLATE_NOOP("ExportReason", "damaged data skipped from %1 to %2")))
        .arg(from, to);
}
