// Registers (or with -u unregisters) a control library in the registry file beside it, by calling the
// library's own entry point, as the build does after linking the library.

#include "timers/component.h"

#include <QFileInfo>
#include <QLibrary>

#include <cstdio>

using namespace keldo::com;

int main(int argc, char *argv[])
{
    const bool remove = argc == 3 && QLatin1String(argv[1]) == QLatin1String("-u");
    if (argc != (remove ? 3 : 2)) {
        std::fprintf(stderr, "usage: %s [-u] library\n", argv[0]);
        return 2;
    }
    // A bare file name means the file in the current folder, not one on the system's library path.
    QLibrary library(QFileInfo(QString::fromLocal8Bit(argv[argc - 1])).absoluteFilePath());
    if (!library.load()) {
        std::fprintf(stderr, "%s\n", qPrintable(library.errorString()));
        return 1;
    }
    const char *entry = remove ? "DllUnregisterServer" : "DllRegisterServer";
    const auto function = reinterpret_cast<DllRegisterServerFunction>(library.resolve(entry));
    if (!function) {
        std::fprintf(stderr, "%s has no %s\n", argv[argc - 1], entry);
        return 1;
    }
    const Result r = function();
    if (failed(r)) {
        std::fprintf(stderr, "%s failed: 0x%08X\n", entry, unsigned(r));
        return 1;
    }
    return 0;
}
