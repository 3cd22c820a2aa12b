// Start-up to the login window against an empty Qt dialog application: each
// started IVELO_BENCH_VEZES times (default 20), in turn, with a module
// preloaded that ends the process when its first window shows. Prints the
// median wall time of each, their ratio and the peak resident memory.
//
// Both run on the offscreen platform, so the figure holds without a display
// and leaves out the window system's own time. The program starts from its
// build folder with the settings it finds; the login shows whether or not
// its database exists.
#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

struct Corrida {
    double ms = 0;
    long rssKb = 0;
    QByteArray janela;
};

Corrida corre(const char* programa, const QByteArray& saida) {
    std::vector<QByteArray> env;
    for (char** e = environ; *e; ++e) {
        const QByteArray v(*e);
        if (v.startsWith("LD_PRELOAD=") || v.startsWith("QT_QPA_PLATFORM=") ||
            v.startsWith("IVELO_BENCH_JANELA="))
            continue;
        env.push_back(v);
    }
    env.push_back(QByteArray("LD_PRELOAD=") + IVELO_BENCH_MODULO);
    env.push_back("QT_QPA_PLATFORM=offscreen");
    env.push_back("IVELO_BENCH_JANELA=" + saida);
    std::vector<char*> envp;
    for (QByteArray& v : env) envp.push_back(v.data());
    envp.push_back(nullptr);
    char* argv[] = {const_cast<char*>(programa), nullptr};
    QFile::remove(QString::fromLocal8Bit(saida));
    QElapsedTimer t;
    t.start();
    pid_t pid = 0;
    if (posix_spawn(&pid, programa, nullptr, nullptr, argv, envp.data()) != 0) {
        std::perror(programa);
        std::exit(1);
    }
    int status = 0;
    rusage uso{};
    wait4(pid, &status, 0, &uso);
    Corrida c;
    c.ms = static_cast<double>(t.nsecsElapsed()) / 1e6;
    c.rssKb = uso.ru_maxrss;
    QFile f(QString::fromLocal8Bit(saida));
    if (f.open(QIODevice::ReadOnly)) c.janela = f.readAll();
    return c;
}

double mediana(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

int main() {
    const int vezes = std::max(1, qEnvironmentVariableIntValue("IVELO_BENCH_VEZES")
                                          ? qEnvironmentVariableIntValue("IVELO_BENCH_VEZES")
                                          : 20);
    QTemporaryDir pasta;
    const QByteArray saida = QFile::encodeName(pasta.filePath(QStringLiteral("janela")));
    // One run of each first: the files are in the page cache for both.
    const Corrida primeiro = corre(IVELO_BENCH_PROGRAMA, saida);
    corre(IVELO_BENCH_VAZIO, saida);
    if (primeiro.janela != "TfrmLogin") {
        std::fprintf(stderr, "the program's first window was \"%s\", not the login\n",
                     primeiro.janela.constData());
        return 1;
    }
    std::vector<double> programa, vazio;
    long rssPrograma = 0, rssVazio = 0;
    for (int i = 0; i < vezes; ++i) {
        const Corrida p = corre(IVELO_BENCH_PROGRAMA, saida);
        const Corrida v = corre(IVELO_BENCH_VAZIO, saida);
        programa.push_back(p.ms);
        vazio.push_back(v.ms);
        rssPrograma = std::max(rssPrograma, p.rssKb);
        rssVazio = std::max(rssVazio, v.rssKb);
    }
    const double mp = mediana(programa), mv = mediana(vazio);
    std::printf("start-up to the first window, median of %d runs (offscreen):\n", vezes);
    std::printf("  ivelo (login)        %7.1f ms   peak RSS %6.1f MB\n", mp, rssPrograma / 1024.0);
    std::printf("  empty Qt dialog      %7.1f ms   peak RSS %6.1f MB\n", mv, rssVazio / 1024.0);
    std::printf("  ratio %.2f (aim <= 1.5)\n", mv > 0 ? mp / mv : 0);
    return 0;
}
