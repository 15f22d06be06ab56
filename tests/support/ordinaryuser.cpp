/*
 * Only where the effective user is root does it give the folder and everything in it to nobody and
 * switch this thread's file-system user and group to nobody; the destructor switches them back to
 * root.
 */
#include "ordinaryuser.h"

#include <QDirIterator>
#include <QFile>

#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

namespace keldo::test {

namespace {

constexpr uid_t nobody = 65534;

// The thread's file-system user and group: a change from root drops root's rights over files, a
// change back brings them back.
void openfilesas(uid_t user)
{
    ::setfsgid(user);
    ::setfsuid(user);
}

void giveto(const QString &path, uid_t user)
{
    // lchown gives a symbolic link itself away, not what it points to; any failure stops the whole
    // run.
    if (::lchown(QFile::encodeName(path).constData(), user, user) != 0)
        qFatal("cannot give %s away", qPrintable(path));
}

} // namespace

OrdinaryUser::OrdinaryUser(const QString &folder) : switched_(::geteuid() == 0)
{
    if (!switched_)
        return;
    giveto(folder, nobody);
    QDirIterator files(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                       QDirIterator::Subdirectories);
    while (files.hasNext())
        giveto(files.next(), nobody);
    openfilesas(nobody);
}

OrdinaryUser::~OrdinaryUser()
{
    if (switched_)
        openfilesas(0);
}

void OrdinaryUser::leaveasanother(const QString &path, mode_t mode) const
{
    const QByteArray name = QFile::encodeName(path);
    if (switched_) {
        openfilesas(0);
        // Back to root to make the file root's and set its mode, then nobody again, so the test
        // meets it as someone else's file.
        giveto(path, 0);
        ::chmod(name.constData(), mode);
        openfilesas(nobody);
    } else {
        ::chmod(name.constData(), mode & ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH));
    }
}

} // namespace keldo::test
