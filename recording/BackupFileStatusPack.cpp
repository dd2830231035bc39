/*
 * Runs one time-table job at a time: setIndexJob() stores it, start() makes a builder and blocks
 * until the build returns, and destroy() collects what was not reached and deletes the builder.
 * The mutex guards the builder list, the closed ids and the names not reached, and it is free
 * during the build so that cancel() can get in from another thread.
 */
#include "BackupFileStatusPack.h"

#include "BackupFileStatus_Vorne.h"

#include <QMutexLocker>

BackupFileStatusPack::BackupFileStatusPack(QObject *parent) : QObject(parent) {}

// Builders are released by destroy(), on the thread that made them.
BackupFileStatusPack::~BackupFileStatusPack() = default;

void BackupFileStatusPack::setIndexJob(QString folder, int fileType, QObject *owner)
{
    m_folder = folder;
    m_fileType = fileType;
    m_owner = owner;
    // The list is emptied here, so setIndexFiles() has to come after this call; an empty list
    // makes start() build the whole folder.
    m_files.clear();
    m_cancelRequested.store(false);
    QMutexLocker lock(&m_mutex);
    m_notReached.clear();
}

QList<BackupFileStatus *> BackupFileStatusPack::builders() const
{
    QMutexLocker lock(&m_mutex);
    // The list is a copy, but its pointers are valid only until destroy() deletes the builders.
    return m_builders;
}

QStringList BackupFileStatusPack::notReached() const
{
    QMutexLocker lock(&m_mutex);
    return m_notReached;
}

void BackupFileStatusPack::cancel()
{
    QMutexLocker lock(&m_mutex);
    m_cancelRequested.store(true);
    for (BackupFileStatus *builder : qAsConst(m_builders))
        builder->cancel();
}

void BackupFileStatusPack::start()
{
    // The flag stays set after a job until destroy() clears it, so destroy() must come before the
    // next start().
    if (m_running.load())
        return;
    if (m_fileType < 0 || m_fileType > 2) {
        m_running.store(true);
        return;
    }
    auto *builder = new BackupFileStatus_Vorne;
    builder->setSiteId(nullptr);
    // Relayed on the building thread: a receiver on another thread (the
    // window) gets it queued, one on this thread at once.
    connect(builder, &BackupFileStatus::signalMakeIndexProgressValue, this, &BackupFileStatusPack::signalTTXProgress,
            Qt::DirectConnection);
    connect(builder, &BackupFileStatus::signalMakeIndexScanProgress, this,
            &BackupFileStatusPack::signalTTXScanProgress);
    connect(builder, &BackupFileStatus::signalTableReplaced, this, &BackupFileStatusPack::signalTTXReplaced);
    {
        // Listed before the build so that cancel() reaches it.
        QMutexLocker lock(&m_mutex);
        m_builders.append(builder);
        // A cancel() that came after setIndexJob() but before the builder was listed has only left
        // this flag. As both sides hold the mutex, a cancel finds either the builder in the list
        // or its flag read here.
        if (m_cancelRequested.load())
            builder->cancel();
    }
    if (m_files.isEmpty())
        builder->makeIndexFolder(m_folder);
    else
        builder->makeIndexFiles(m_folder, m_files);
    m_running.store(true);
}

void BackupFileStatusPack::closeSite(qulonglong _siteId)
{
    QMutexLocker lock(&m_mutex);
    m_closedSites.append(_siteId);
}

void BackupFileStatusPack::closeSiteClear()
{
    QMutexLocker lock(&m_mutex);
    for (qulonglong id : qAsConst(m_closedSites)) {
        for (BackupFileStatus *builder : qAsConst(m_builders)) {
            if (builder->siteId() == id)
                builder->setStatusFlag();
        }
    }
    m_closedSites.clear();
}

void BackupFileStatusPack::refreshCycle()
{
    QMutexLocker lock(&m_mutex);
    // Ids still queued are dropped without being applied to a builder.
    m_closedSites.clear();
    if (m_running.load()) {
        for (BackupFileStatus *builder : qAsConst(m_builders))
            builder->clearStatus();
    }
}

void BackupFileStatusPack::destroy()
{
    m_running.store(false);
    closeSiteClear();
    QMutexLocker lock(&m_mutex);
    while (!m_builders.isEmpty()) {
        BackupFileStatus *builder = m_builders.takeFirst();
        // Must be read before the delete, as the names live in the builder.
        m_notReached += builder->notReached();
        builder->setStatusFlag();
        delete builder;
    }
}
