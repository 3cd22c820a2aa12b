// Preloaded into a Qt program: when its first window shows, writes the
// window's class to the file named by IVELO_BENCH_JANELA and ends the process
// as soon as the window had its chance to paint.
#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <unistd.h>

namespace {

class PrimeiraJanela final : public QObject {
public:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (!m_vista && e->type() == QEvent::Show && o->isWidgetType() &&
            static_cast<QWidget*>(o)->isWindow()) {
            m_vista = true;
            if (const QByteArray arquivo = qgetenv("IVELO_BENCH_JANELA"); !arquivo.isEmpty()) {
                if (FILE* f = std::fopen(arquivo.constData(), "w")) {
                    std::fputs(o->metaObject()->className(), f);
                    std::fclose(f);
                }
            }
            QTimer::singleShot(0, [] { _exit(0); });
        }
        return false;
    }

private:
    bool m_vista = false;
};

void instala() {
    if (qApp) qApp->installEventFilter(new PrimeiraJanela);
}

__attribute__((constructor)) void registra() { qAddPreRoutine(&instala); }

} // namespace
