#pragma once
// The real main window over generated recording folders: a folder of
// recordings without tables, the window opened on it, the folder chosen in
// the drive tree as the user does.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <memory>

#include "DialogTestSupport.h"
#include "OPlayer.h"
#include "RecGen.h"

namespace apptest {

class RecordingFolderTest : public dialogtest::SettingsHomeTest
{
protected:
    void SetUp() override
    {
        SettingsHomeTest::SetUp();
        ASSERT_TRUE(m_dir.isValid());
        dialogtest::picturesAvailable();
        QDir().mkpath(folder());
    }

    QString folder() const { return m_dir.path() + QStringLiteral("/rec"); }

    // Recordings without tables written into folder(); returns their names.
    QStringList addRecordings(const QDate &day, int channel, int files, int durationMs = 2000,
                              const QByteArray &password = QByteArray())
    {
        recgen::FolderSpec spec;
        spec.layout = recgen::Layout::Backup;
        // Channels are numbered from 0 by the generator: make them all, keep one.
        spec.channels = channel + 1;
        spec.filesPerChannel = files;
        spec.ttxVersion = -1;
        spec.base.channel = channel;
        spec.base.startDate = day;
        spec.base.startTime = QTime(12, 0, 0);
        spec.base.video.width = 96;
        spec.base.video.height = 64;
        spec.base.video.fps = 10;
        spec.base.video.gop = 5;
        spec.base.durationMs = durationMs;
        spec.base.password = password;
        const QString scratch = m_dir.path() + QStringLiteral("/gen%1").arg(++m_generated);
        recgen::Manifest manifest;
        QString error;
        EXPECT_TRUE(recgen::writeFolder(scratch, spec, manifest, &error)) << error.toStdString();
        QStringList names;
        for (const recgen::FileInfo &file : manifest.files) {
            if (file.channel != channel)
                continue;
            const QString name = QFileInfo(file.path).fileName();
            EXPECT_TRUE(QFile::rename(file.path, folder() + QLatin1Char('/') + name));
            names << name;
        }
        return names;
    }

    std::unique_ptr<OPlayer> openWindow()
    {
        auto window = std::make_unique<OPlayer>(nullptr);
        window->resize(1280, 800);
        window->show();
        QApplication::processEvents();
        return window;
    }

    // Double-clicks the folder in the drive tree, as the user does.
    void chooseFolder(OPlayer &window)
    {
        auto *model = qobject_cast<QFileSystemModel *>(window.form()->trDriveList->model());
        ASSERT_NE(model, nullptr);
        const QModelIndex index = model->index(folder());
        ASSERT_TRUE(index.isValid());
        window.form()->trDriveList->setCurrentIndex(index);
        window.slotFolderListClicked(index);
    }

    static QStringList rowFiles(OPlayer &window)
    {
        QStringList out;
        QTreeWidget *list = window.form()->trFileList;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            out << list->topLevelItem(i)->data(1, Qt::UserRole).toString();
        out.sort();
        return out;
    }

    QStringList filesWith(const QString &pattern) const
    {
        return QDir(folder()).entryList({pattern}, QDir::Files | QDir::Hidden);
    }

    QTemporaryDir m_dir;
    int m_generated = 0;
};

} // namespace apptest
