/*
 * Starts the program through roda with a temporary home folder and judges it from outside, by exit
 * code, printed text and the files it leaves. One test strips the display variables from the
 * environment and runs a table of command line modes in order, all on the same home. The other
 * creates the embedded database and reads back the permission bits of its folders and files
 * through modo.
 */
#include "Programa.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

using programa::Resultado;
using programa::roda;

namespace {

// Gives -1 when stat fails, so a missing path can't be mistaken for a mode such as 0700 or 0600.
int modo(const QString& caminho) {
    struct stat st {};
    if (::stat(QFile::encodeName(caminho).constData(), &st) != 0) return -1;
    // The mask drops the file type: a folder whose st_mode is 040700 gives 0700.
    return int(st.st_mode & 07777);
}

} // namespace

// Creating the database, loading the CFOP table, rendering a report and the
// help open no window: they run on a machine without any display.
TEST(Programa, ModesWithoutAWindowRunWithoutADisplay) {
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/ivelo-semjanela-XXXXXX"));
    ASSERT_TRUE(home.isValid());
    QProcessEnvironment amb = programa::ambiente(home);
    // QT_QPA_PLATFORM goes too, since a value such as offscreen would let a mode that builds
    // windows pass here.
    for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        amb.remove(QString::fromLatin1(v));

    const QString cfop = home.filePath(QStringLiteral("cfop.csv"));
    QFile f(cfop);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("codigo;descricao\n5102;Venda de mercadoria adquirida de terceiros\n");
    // Closing writes out Qt's buffer; the program started below must find the row on disk.
    f.close();
    const QString pdf = home.filePath(QStringLiteral("relatorio.pdf"));
    const QString dados =
            qEnvironmentVariable("IVELO_SOURCE_DIR") + QStringLiteral("/tests/data/report/");

    struct Caso {
        const char* nome;
        QStringList args;
        QString saida;
    };
    const Caso casos[] = {
            {"help", {QStringLiteral("--help")}, QStringLiteral("--init-db")},
            {"init_db", {QStringLiteral("--init-db")}, QStringLiteral("Banco de dados criado")},
            {"import_cfop",
             {QStringLiteral("--importar-cfop"), cfop},
             QStringLiteral("CFOP importados")},
            {"render_report",
             {QStringLiteral("--render-report"), dados + QStringLiteral("grouped.ivr"),
              QStringLiteral("--data"), dados + QStringLiteral("grouped.json"),
              QStringLiteral("--pdf"), pdf},
             QString()},
    };
    // The cases share one home, so their order counts: init_db has made the database before
    // import_cfop runs.
    for (const Caso& c : casos) {
        const Resultado r = roda(c.args, amb);
        EXPECT_EQ(r.codigo, 0) << c.nome << ": " << r.saida.toStdString();
        // An empty saida is contained in any text, so render_report is judged by its exit code and
        // by the PDF below.
        EXPECT_TRUE(r.saida.contains(c.saida)) << c.nome << ": " << r.saida.toStdString();
    }
    // QFileInfo gives size 0 for a missing file, so this also fails when no PDF was written.
    EXPECT_GT(QFileInfo(pdf).size(), 1000);
}

// The embedded database holds password digests: its files and the folders
// made for it are its owner's alone, whatever the session's mask.
TEST(Programa, EmbeddedDatabaseIsReadableByItsOwnerOnly) {
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/ivelo-privado-XXXXXX"));
    ASSERT_TRUE(home.isValid());
    const Resultado r = roda({QStringLiteral("--init-db")}, programa::ambiente(home));
    ASSERT_EQ(r.codigo, 0) << r.saida.toStdString();

    for (const char* pasta : {"data/Corporativo", "data/Corporativo/Ivelo"})
        EXPECT_EQ(modo(home.filePath(QLatin1String(pasta))), 0700) << pasta;
    const QDir banco(home.filePath(QStringLiteral("data/Corporativo/Ivelo")));
    // The trailing star also picks up files SQLite may keep beside a database, such as a journal.
    // The two checks by name keep the loop over the modes from passing on an empty list.
    const QStringList arquivos = banco.entryList({QStringLiteral("*.sqlite*")}, QDir::Files);
    EXPECT_TRUE(arquivos.contains(QStringLiteral("ivelo.sqlite")))
            << arquivos.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(arquivos.contains(QStringLiteral("ivelo.dbCorporativo.sqlite")))
            << arquivos.join(QLatin1Char(' ')).toStdString();
    for (const QString& a : arquivos) EXPECT_EQ(modo(banco.filePath(a)), 0600) << a.toStdString();
}
