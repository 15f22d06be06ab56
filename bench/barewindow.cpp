// The baseline of bench_startup: a bare Qt program that shows one window and ends as soon as the
// window has been painted. It links Qt Widgets alone, as any small Qt program would.

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <unistd.h>

namespace {

class Window : public QWidget {
protected:
    void paintEvent(QPaintEvent *) override
    {
        if (painted_)
            return;
        painted_ = true;
        // Queued, so the whole window is painted and flushed first.
        QTimer::singleShot(0, [] { _exit(0); });
    }

private:
    bool painted_ = false;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    Window window;
    window.setWindowTitle(QStringLiteral("Bare"));
    window.resize(640, 480);
    window.show();
    return QApplication::exec();
}
