/*
 * Creates the Qt application and starts the program from its executable's folder.
 */
#include "office/startup.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    return keldo::startprogram(QCoreApplication::applicationDirPath());
}
