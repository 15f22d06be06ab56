#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>

class QFile;

// Seams where a test makes the file system do, at one moment, what a real one does only rarely. The
// program never sets them: only the files that consult them and the tests include this header.
// Each does nothing until a hook is set; null removes it.
namespace keldo {

// Between the open of a hold's file and its lock, where another holder could come in (filehold.cpp).
// The hook is given the path and the open descriptor and gives 0, or the errno with which the file
// system is to refuse the lock.
void setholdhook(std::function<int(const QString &path, int descriptor)> hook);

// The file-system type (statfs's f_type) that opening a database finds for its file (database.cpp).
// Only a database on a local disk is read through a memory map.
void setfilesystemhook(std::function<quint32(const QString &path)> hook);

// Where another program could put something else in a path's place (swappoint, outsidefile.h): the hook
// makes such a swap happen.
void setswaphook(std::function<void(const QString &path)> hook);

// Just before a planner year file that was written is closed, with the file still open
// (scheduling/plannerfile.cpp): the hook can close the descriptor, so that the close fails as a network
// folder's close may fail after every write went through.
void setplannercloseseam(std::function<void(QFile &file)> seam);

} // namespace keldo
