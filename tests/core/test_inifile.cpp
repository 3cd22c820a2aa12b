/*
 * Runs IniFile against real files in temporary folders. Some tests write through one object and
 * read through a second one on the same path, so the answer has to come from disk and not from
 * memory. Others lay down exact bytes first, let IniFile read or change them, and then compare the
 * raw file, because encoding, byte order mark and line ends cannot be seen through ReadString. The
 * cases share no state.
 */
#include "core/IniFile.h"
#include "platform/db/Exception.h"

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// Opened without QIODevice::Text, so CR LF pairs and a byte order mark reach the comparisons
// untouched. A file that cannot be opened yields an empty array, which then fails the comparison.
QByteArray readAll(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}
} // namespace

TEST(IniFile, SectionNamesWithBlanksParenthesesBarsAndDots) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Config.ini"));
    IniFile ini(path);
    // The bar, parentheses, blanks and hyphen must all count as plain characters of the section
    // name.
    const QString boleto = QStringLiteral("BOLETO (BANCO DO BRASIL | 12345-6)");
    // The value holds one backslash and a comma. It must come back as a single string, neither
    // unescaped nor split into a list.
    ini.WriteString(QStringLiteral("Conexao.Principal"), QStringLiteral("Servidor"),
                    QStringLiteral("srv\\inst,19800"));
    ini.WriteString(boleto, QStringLiteral("Pasta dos Arquivos de Remessa"),
                    QStringLiteral("/tmp/remessa"));
    ini.WriteString(QStringLiteral("IVELO"), QStringLiteral("AlinhamentoEtiqueta"),
                    QStringLiteral("1"));

    IniFile again(path);
    // The lookup uses other capitals than the write did, which pins that section and key names
    // match without regard to case.
    EXPECT_EQ(again.ReadString(QStringLiteral("conexao.principal"), QStringLiteral("SERVIDOR")),
              QStringLiteral("srv\\inst,19800"));
    EXPECT_EQ(again.ReadString(boleto, QStringLiteral("Pasta dos Arquivos de Remessa")),
              QStringLiteral("/tmp/remessa"));
    EXPECT_EQ(again.ReadInteger(QStringLiteral("IVELO"), QStringLiteral("AlinhamentoEtiqueta"), 0),
              1);
    // Neither the section nor the key exists and no default is given, so the result is empty.
    // QString compares null and empty as equal, so either passes.
    EXPECT_EQ(again.ReadString(QStringLiteral("KOV"), QStringLiteral("CaminhoSalvarTextoSQL")),
              QString());
    // Here the section exists but the key does not, and the caller's default must come back.
    EXPECT_EQ(again.ReadString(QStringLiteral("IVELO"), QStringLiteral("MensagemUltimaVersao"),
                               QStringLiteral("x")),
              QStringLiteral("x"));
    EXPECT_TRUE(again.SectionExists(boleto));
    // "Conexao.Principal" is in the file, so this shows that the dot builds no hierarchy: a
    // sibling name is not found through the shared prefix.
    EXPECT_FALSE(again.SectionExists(QStringLiteral("Conexao.Teste")));
}

TEST(IniFile, AFileWrittenByTheWindowsProgramReadsTheSameAndKeepsItsLines) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Config.ini"));
    // Blank line, comment and accented text are there because a writer that rebuilds the file from
    // parsed keys would lose or alter them. In windows-1252 each accented letter is one byte,
    // unlike in UTF-8.
    const QString original = QStringLiteral(
            "[Conexao.Principal]\r\nServidor=10.0.0.5\\SQL,19800\r\nDatabase=dbComercial\r\n\r\n"
            "; comentário do técnico\r\n[BOLETO (CAIXA | 0001)]\r\nPasta dos Arquivos de "
            "Retorno=C:\\Retorno Ação\r\n");
    {
        // The inner scope closes the file, so the bytes are flushed before IniFile opens the same
        // path.
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        QStringEncoder enc("windows-1252");
        f.write(enc(original));
    }
    IniFile ini(path);
    EXPECT_EQ(ini.ReadString(QStringLiteral("BOLETO (CAIXA | 0001)"),
                             QStringLiteral("Pasta dos Arquivos de Retorno")),
              QStringLiteral("C:\\Retorno Ação"));
    ini.WriteString(QStringLiteral("Conexao.Principal"), QStringLiteral("Database"),
                    QStringLiteral("dbTeste"));
    // Read while ini is still alive: the change must be on disk when WriteString returns, not when
    // the object is destroyed.
    const QByteArray after = readAll(path);
    QStringEncoder enc("windows-1252");
    // The expected bytes come from the original text through one replacement, so a moved key, a
    // dropped comment or a changed blank line makes the comparison fail.
    QString expected = original;
    expected.replace(QStringLiteral("Database=dbComercial"), QStringLiteral("Database=dbTeste"));
    EXPECT_EQ(after, QByteArray(enc(expected)))
            << "only the changed line differs, encoding and CR LF kept";
}

TEST(IniFile, ValuesCannotInjectLinesOrSections) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Config.ini"));
    IniFile ini(path);
    // Written as it stands, this value would become three lines: "Servidor=a", a "[Conexao.Teste]"
    // header and a second "Servidor". The new object below parses the file afresh and must not
    // find that section.
    ini.WriteString(QStringLiteral("Conexao.Principal"), QStringLiteral("Servidor"),
                    QStringLiteral("a\r\n[Conexao.Teste]\r\nServidor=evil"));
    IniFile again(path);
    EXPECT_FALSE(again.SectionExists(QStringLiteral("Conexao.Teste")));
}

TEST(IniFile, AnUnwritableFileFailsTheWrite) {
    // Folders cannot be created under /proc, even by root, so the write fails whoever runs the
    // tests. The constructor sits outside EXPECT_THROW: opening a path that does not exist must
    // not throw, only the write.
    IniFile ini(QStringLiteral("/proc/ivelo-nao-existe/Config.ini"));
    EXPECT_THROW(ini.WriteString(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")),
                 ivelo::Exception);
}

// A value the Windows code page cannot hold (a home folder named in another
// alphabet) must read back as written: the file becomes UTF-8 instead of
// carrying a "?" that points at a folder that does not exist.
TEST(IniFile, AValueTheCodePageCannotHoldTurnsTheFileIntoUtf8AndReadsBack) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Config.ini"));
    const QString original = QStringLiteral(
            "[BOLETO (CAIXA | 0001)]\r\nPasta dos Arquivos de Retorno=C:\\Retorno Ação\r\n");
    struct Case {
        const char* name;
        QString value;
    };
    // None of these values fits windows-1252: "ó" exists there but "Ł" does not. U+1D49C takes two
    // UTF-16 units in a QString and four bytes in UTF-8, so it also catches code that converts
    // unit by unit.
    const Case cases[] = {
            {"Polish letters",
             QStringLiteral("/home/Łukasz Żółć/.local/share/Corporativo/Ivelo/ivelo.sqlite")},
            {"Greek and CJK", QStringLiteral("/home/Αλέξης/数据/ivelo.sqlite")},
            {"a letter outside the basic plane", QStringLiteral("/home/\U0001D49C/ivelo.sqlite")},
    };
    for (const auto& c : cases) {
        {
            // WriteOnly truncates, so each case starts again from a windows-1252 file without a
            // mark and not from the UTF-8 file the previous case left behind.
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            QStringEncoder enc("windows-1252");
            f.write(enc(original));
        }
        IniFile ini(path);
        // The section is not in the file yet, so this write adds a header as well as the key.
        ini.WriteString(QStringLiteral("Conexao.Principal"), QStringLiteral("Servidor"), c.value);
        IniFile again(path);
        EXPECT_EQ(again.ReadString(QStringLiteral("Conexao.Principal"), QStringLiteral("Servidor")),
                  c.value)
                << c.name;
        // "Ação" was stored as windows-1252 bytes. It survives only if the old text is decoded
        // with that code page before the whole file is encoded as UTF-8.
        EXPECT_EQ(again.ReadString(QStringLiteral("BOLETO (CAIXA | 0001)"),
                                   QStringLiteral("Pasta dos Arquivos de Retorno")),
                  QStringLiteral("C:\\Retorno Ação"))
                << c.name << ": the other lines keep their text";
        const QByteArray bytes = readAll(path);
        // The three bytes are the UTF-8 byte order mark, which tells the next reader how to decode
        // the file.
        EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF")) << c.name;
        EXPECT_TRUE(bytes.contains("\r\n")) << c.name << ": line ends kept";
    }
}

TEST(IniFile, AUtf8FileWithItsBomStaysUtf8) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Config.ini"));
    // The second section was typed in by an editor in the Windows code page.
    QStringEncoder ansi("windows-1252");
    // One file, two encodings: "é" in the first section is the two bytes C3 A9, while "çã" in the
    // second is E7 E3, which is not valid UTF-8. Decoding the whole file in one way would damage
    // one of the sections.
    const QByteArray original = QByteArray("\xEF\xBB\xBF") +
                                QStringLiteral("[IVELO]\nPasta=/home/José\n").toUtf8() +
                                ansi(QStringLiteral("[KOV]\nCaminhoSalvarTextoSQL=/tmp/Ação\n"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(original);
    }
    IniFile ini(path);
    EXPECT_EQ(ini.ReadString(QStringLiteral("IVELO"), QStringLiteral("Pasta")),
              QStringLiteral("/home/José"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("KOV"), QStringLiteral("CaminhoSalvarTextoSQL")),
              QStringLiteral("/tmp/Ação"));
    ini.WriteString(QStringLiteral("IVELO"), QStringLiteral("AlinhamentoEtiqueta"),
                    QStringLiteral("1"));
    // The new key goes to the end of its own section, ahead of "[KOV]", and takes the file's plain
    // LF. The second section comes out as UTF-8, so the rewritten file has a single encoding.
    const QByteArray expected =
            QByteArray("\xEF\xBB\xBF") +
            QStringLiteral("[IVELO]\nPasta=/home/José\nAlinhamentoEtiqueta=1\n[KOV]\n"
                           "CaminhoSalvarTextoSQL=/tmp/Ação\n")
                    .toUtf8();
    EXPECT_EQ(readAll(path), expected);
}

// The program writes its connection settings on every start: a value the file
// already holds leaves the file as it was (no rewrite, no disk sync), while a
// changed value is written.
TEST(IniFile, WritingTheValueTheFileHoldsLeavesTheFileAlone) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Config.ini"));
    // The two blank lines at the end would reveal a rewrite that tidies the tail of the file.
    const QByteArray original(
            "[Conexao.Principal]\r\nServidor=srv\r\nDatabase=dbComercial\r\n\r\n\r\n");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(original);
    }
    IniFile ini(path);
    EXPECT_NO_THROW(ini.WriteString(QStringLiteral("Conexao.Principal"), QStringLiteral("Database"),
                                    QStringLiteral("dbComercial")));
    EXPECT_EQ(readAll(path), original) << "the file was rewritten";

    // The same object must still write a real change, so the skip has to depend on the value and
    // not on an earlier call.
    ini.WriteString(QStringLiteral("Conexao.Principal"), QStringLiteral("Database"),
                    QStringLiteral("dbTeste"));
    EXPECT_EQ(IniFile(path).ReadString(QStringLiteral("Conexao.Principal"),
                                       QStringLiteral("Database")),
              QStringLiteral("dbTeste"));
}
