// Loading the CFOP table from a ";"-separated file.
#include "IveloTest.h"
#include "registrations/ImportaCFOP.h"

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>

// Runs the importer directly on bytes, without a form, and compares the table before and after.
// The key point in most of these tests is what must not have been written.
class ImportacaoCFOP : public IveloTest {
protected:
    struct Linha {
        QString dsCFOP;
        // The -1 defaults keep a code that was not found apart from a stored 0.
        int flEntrada = -1, flDevolucao = -1, flDesativado = -1, cdRemetente = -1;
        QVariant idCSOSNPJSN;
    };
    // The row of a code; dsCFOP empty when there is none.
    Linha linha(const QString& cd) {
        db::Params p;
        p.ParamByName(QStringLiteral("cd")).Value = cd;
        // The join gives the sender's code instead of its key, so the expected values do not
        // depend on how the keys were numbered.
        const db::ResultSet r = conn().execute(
                QStringLiteral("SELECT C.dsCFOP, C.flEntrada, C.flDevolucao, C.flDesativado, "
                               "R.cdRemetenteCFOP, C.idCSOSNPJSN "
                               "FROM fisCFOP C JOIN fisRemetenteCFOP R ON R.idRemetenteCFOP = "
                               "C.idRemetenteCFOP WHERE C.cdCFOP = :cd"),
                p);
        Linha l;
        // A missing code is a normal answer here, not a failure; the caller sees it as an empty
        // description.
        if (r.rowCount() == 0) return l;
        l.dsCFOP = r.cell(0, 0).toString();
        l.flEntrada = r.cell(0, 1).toInt();
        l.flDevolucao = r.cell(0, 2).toInt();
        l.flDesativado = r.cell(0, 3).toInt();
        l.cdRemetente = r.cell(0, 4).toInt();
        l.idCSOSNPJSN = r.cell(0, 5);
        return l;
    }
    int total() { return scalar(QStringLiteral("SELECT COUNT(*) FROM fisCFOP")).toInt(); }
};

TEST_F(ImportacaoCFOP, AGoodFileAddsNewCodesAndRefreshesDescriptionsOnly) {
    // 5102 carries the user's settings, which the import must keep.
    exec(QStringLiteral("UPDATE fisCFOP SET flDesativado = 1, flDevolucao = 1, idCSOSNPJSN = 2 "
                        "WHERE cdCFOP = '5102'"));
    const int antes = total();
    // The text covers the accepted spellings: a header, a blank line, a dot inside a code, an
    // extra field, quoted fields, a semicolon and doubled quotes inside quotes, outer spaces, and
    // a last line without a line end. Of its six codes, 1102 is already stored with this text,
    // 5102 gets a new description, and 5101, 3102, 7102 and 2556 are new.
    const QString texto = QStringLiteral(
            "CFOP;DESCRIÇÃO;GRUPO\r\n"
            "1102;Compra para comercialização;ENTRADA\r\n"
            "\r\n"
            "5.102;Venda de mercadoria adquirida ou recebida de terceiros - revisada\r\n"
            "5101;Venda de produção do estabelecimento\r\n"
            "\"3102\";\"Compra para comercialização\"\r\n"
            "7102;\"Venda de mercadoria adquirida ou recebida de terceiros; \"\"exterior\"\"\"\r\n"
            "2556;  Compra de material para uso ou consumo  ");
    struct Codificacao {
        const char* nome;
        QByteArray bytes;
    };
    QStringEncoder ansi("windows-1252");
    // Both files hold the same text in different encodings, so the second import must decode to
    // exactly what the first one stored.
    const Codificacao arquivos[] = {
            {"UTF-8 with BOM", QByteArray("\xEF\xBB\xBF") + texto.toUtf8()},
            {"Windows-1252", ansi(texto)},
    };
    for (const Codificacao& a : arquivos) {
        SCOPED_TRACE(a.nome);
        const TResultadoImportacaoCFOP r = ImportaCFOP(conn(), a.bytes);
        ASSERT_TRUE(r.Sucesso()) << r.Erros.join(QLatin1Char('\n')).toStdString();
        // The address tells whether this is the first file. It adds 4, changes 1 and leaves 1 as
        // it was; the second finds all 6 unchanged, and the total stays at 4 above the start.
        const bool primeira = &a == &arquivos[0];
        EXPECT_EQ(r.Incluidos, primeira ? 4 : 0);
        EXPECT_EQ(r.Alterados, primeira ? 1 : 0);
        EXPECT_EQ(r.Inalterados, primeira ? 1 : 6);
        EXPECT_EQ(total(), antes + 4);

        struct Esperado {
            const char* cd;
            const char* ds;
            int entrada, remetente;
        };
        // Entry flag and sender are not in the file; they follow from the first digit of the code.
        // 1102 and 5101 give sender 1, 2556 gives 2, and 3102 and 7102 give 3, with the entry flag
        // set for 1, 2 and 3 and clear for 5 and 7.
        const Esperado esperados[] = {
                {"1102", "Compra para comercialização", 1, 1},
                {"5101", "Venda de produção do estabelecimento", 0, 1},
                {"3102", "Compra para comercialização", 1, 3},
                {"7102", "Venda de mercadoria adquirida ou recebida de terceiros; \"exterior\"", 0,
                 3},
                {"2556", "Compra de material para uso ou consumo", 1, 2},
        };
        for (const Esperado& e : esperados) {
            SCOPED_TRACE(e.cd);
            const Linha l = linha(QLatin1String(e.cd));
            EXPECT_EQ(l.dsCFOP, QString::fromUtf8(e.ds));
            EXPECT_EQ(l.flEntrada, e.entrada);
            EXPECT_EQ(l.cdRemetente, e.remetente);
            EXPECT_EQ(l.flDevolucao, 0);
            EXPECT_EQ(l.flDesativado, 0);
        }
        // Only the description of the existing code may change; the three settings written at the
        // start must survive both imports.
        const Linha venda = linha(QStringLiteral("5102"));
        EXPECT_EQ(venda.dsCFOP,
                  QStringLiteral(
                          "Venda de mercadoria adquirida ou recebida de terceiros - revisada"));
        EXPECT_EQ(venda.flEntrada, 0);
        EXPECT_EQ(venda.cdRemetente, 1);
        EXPECT_EQ(venda.flDesativado, 1);
        EXPECT_EQ(venda.flDevolucao, 1);
        EXPECT_EQ(venda.idCSOSNPJSN.toInt(), 2);
    }
}

TEST_F(ImportacaoCFOP, ABadLineRejectsTheWholeFile) {
    // Good lines come first: they must not be written either.
    const QByteArray bom = "5102;NOVA DESCRIÇÃO\n5101;Venda de produção do estabelecimento\n";
    struct Case {
        const char* nome;
        QByteArray resto;
        const char* erro;
    };
    const Case casos[] = {
            {"letter in the code", "51O3;Venda\n", "Linha 3: código \"51O3\" inválido"},
            {"three digits", "510;Venda\n", "Linha 3: código \"510\" inválido"},
            {"no CFOP starts with 4", "4102;Venda\n", "Linha 3: código \"4102\" inválido"},
            {"no code", ";Venda\n", "Linha 3: código \"\" inválido"},
            {"no description", "5103\n", "Linha 3: falta a descrição do CFOP 5103."},
            {"blank description", "5103;   ;x\n", "Linha 3: falta a descrição do CFOP 5103."},
            {"description too long", "5103;" + QByteArray(251, 'A') + "\n",
             "Linha 3: a descrição do CFOP 5103 passa de 250 caracteres."},
            {"code twice", "\n5.101;Outra\n", "Linha 4: o CFOP 5101 já está na linha 2."},
            {"quote left open", "5103;\"Venda\n", "Linha 3: aspas sem fechamento."},
            {"a header only on the first line", "CFOP;DESCRIÇÃO\n",
             "Linha 3: código \"CFOP\" inválido"},
            {"NUL in the description", QByteArray("5103;Ven\0da\n", 12),
             "Linha 3: caractere de controle ou inválido (código U+0000)"},
            {"tab before the description", "5103;\tVenda\n",
             "Linha 3: caractere de controle ou inválido (código U+0009)"},
            {"terminal escape in the description", "5103;Venda\x1b[2J\n",
             "Linha 3: caractere de controle ou inválido (código U+001B)"},
            {"C1 control in UTF-8", "5103;Venda\xC2\x85\n",
             "Linha 3: caractere de controle ou inválido (código U+0085)"},
            {"control character in an ignored field", "5103;Venda;\x07\n",
             "Linha 3: caractere de controle ou inválido (código U+0007)"},
    };
    const int antes = scalar(QStringLiteral("SELECT COUNT(*) FROM fisCFOP")).toInt();
    // The first good line would change this description, so comparing it later shows whether any
    // part of a refused file was applied.
    const QString descricao =
            scalar(QStringLiteral("SELECT dsCFOP FROM fisCFOP WHERE cdCFOP = '5102'")).toString();
    for (const Case& c : casos) {
        SCOPED_TRACE(c.nome);
        // A good line also follows the bad one, so lines on both sides of the error must be held
        // back.
        const TResultadoImportacaoCFOP r = ImportaCFOP(conn(), bom + c.resto + "6102;Venda\n");
        // Exactly one error is expected, so a bad line must not make the good lines around it fail
        // as well.
        ASSERT_EQ(r.Erros.size(), 1) << r.Erros.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(r.Erros.first().startsWith(QString::fromUtf8(c.erro)))
                << r.Erros.first().toStdString();
        // The counters must be zero too, or a caller would report changes that never took place.
        EXPECT_EQ(r.Incluidos + r.Alterados + r.Inalterados, 0);
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM fisCFOP")).toInt(), antes);
        EXPECT_EQ(scalar(QStringLiteral("SELECT dsCFOP FROM fisCFOP WHERE cdCFOP = '5102'"))
                          .toString(),
                  descricao);
    }
}

TEST_F(ImportacaoCFOP, EveryBadLineIsNamedAndEmptyOrMissingFilesAreRefused) {
    const TResultadoImportacaoCFOP varias =
            ImportaCFOP(conn(), "Código;Descrição\n9999;X\n5102;ok\n12;Y\n");
    EXPECT_EQ(varias.Erros.size(), 2);
    // value returns an empty string when the index is out of range, so this check fails cleanly if
    // there are fewer errors than expected.
    EXPECT_TRUE(varias.Erros.value(0).startsWith(QStringLiteral("Linha 2:")));
    EXPECT_TRUE(varias.Erros.value(1).startsWith(QStringLiteral("Linha 4:")));

    // A file with only a header is treated like an empty one: finding no code is an error, not a
    // successful import of nothing.
    for (const QByteArray& vazio : {QByteArray(), QByteArray("CFOP;DESCRICAO\r\n\r\n")}) {
        const TResultadoImportacaoCFOP r = ImportaCFOP(conn(), vazio);
        EXPECT_EQ(r.Erros, QStringList{QStringLiteral("Nenhum CFOP encontrado no arquivo.")});
    }

    // The folder is new and is removed with this object, so the file named here cannot exist.
    QTemporaryDir pasta;
    const TResultadoImportacaoCFOP ausente =
            ImportaArquivoCFOP(conn(), pasta.filePath(QStringLiteral("nao_existe.csv")));
    ASSERT_EQ(ausente.Erros.size(), 1);
    EXPECT_TRUE(ausente.Erros.first().startsWith(QStringLiteral("Não foi possível ler o arquivo")));

    QFile f(pasta.filePath(QStringLiteral("cfop.csv")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("5101;Venda de produção do estabelecimento\n");
    // The file is closed before the import so that the buffered text has reached the disk when it
    // is opened again by name.
    f.close();
    const TResultadoImportacaoCFOP lido = ImportaArquivoCFOP(conn(), f.fileName());
    EXPECT_TRUE(lido.Sucesso());
    EXPECT_EQ(lido.Incluidos, 1);
    EXPECT_EQ(linha(QStringLiteral("5101")).dsCFOP,
              QStringLiteral("Venda de produção do estabelecimento"));
}

TEST_F(ImportacaoCFOP, AnyFirstFieldThatIsNoDigitMakesAHeader) {
    const char* cabecalhos[] = {"CFOP;DESCRIÇÃO", "#CFOP;Descrição", "\"Código\";\"Descrição\"",
                                ";Descrição", "  # comentário"};
    for (const char* cabecalho : cabecalhos) {
        SCOPED_TRACE(cabecalho);
        const TResultadoImportacaoCFOP r =
                ImportaCFOP(conn(), QByteArray(cabecalho) +
                                            "\r\n5101;Venda de produção do estabelecimento\r\n");
        EXPECT_TRUE(r.Sucesso()) << r.Erros.join(QLatin1Char('\n')).toStdString();
        // The first pass adds 5101 and the later ones find it unchanged, so the sum of the
        // counters is checked instead of one of them.
        EXPECT_EQ(r.Incluidos + r.Alterados + r.Inalterados, 1);
    }
    EXPECT_EQ(linha(QStringLiteral("5101")).dsCFOP,
              QStringLiteral("Venda de produção do estabelecimento"));
}

// Lines pasted from a UTF-8 file into a Windows-1252 one: read either way, some
// descriptions would be stored garbled, so the file is refused and names them.
TEST_F(ImportacaoCFOP, AFileMixingUtf8AndWindows1252IsRefused) {
    QStringEncoder ansi("windows-1252");
    const QString descricao =
            scalar(QStringLiteral("SELECT dsCFOP FROM fisCFOP WHERE cdCFOP = '5102'")).toString();
    const int antes = total();
    const QByteArray arquivo =
            QByteArray("CFOP;Descri") + ansi(QStringLiteral("ção")) + "\r\n" +
            QStringLiteral("5102;Venda de mercadoria – revisada\r\n").toUtf8() +
            ansi(QStringLiteral("5101;Venda de produção do estabelecimento\r\n")) +
            "5103;Venda sem acento\r\n" +
            QStringLiteral("1102;Compra para comercialização\r\n").toUtf8();
    const TResultadoImportacaoCFOP r = ImportaCFOP(conn(), arquivo);
    ASSERT_EQ(r.Erros.size(), 2) << r.Erros.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(r.Erros[0].startsWith(
            QStringLiteral("Linha 2: texto em UTF-8 num arquivo em Windows-1252 (veja a linha 1)")))
            << r.Erros[0].toStdString();
    EXPECT_TRUE(r.Erros[1].startsWith(QStringLiteral("Linha 5: texto em UTF-8")))
            << r.Erros[1].toStdString();
    // Nothing from the file may be stored, not even the lines that could be read without doubt.
    EXPECT_EQ(total(), antes);
    EXPECT_EQ(scalar(QStringLiteral("SELECT dsCFOP FROM fisCFOP WHERE cdCFOP = '5102'")).toString(),
              descricao);

    // A byte that Windows-1252 has no character for is refused as well.
    const TResultadoImportacaoCFOP semCaractere = ImportaCFOP(conn(), "5101;Venda\x81\n");
    // Byte 0x81 alone is not valid UTF-8 either, so neither reading gives a character for it.
    ASSERT_EQ(semCaractere.Erros.size(), 1)
            << semCaractere.Erros.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(semCaractere.Erros[0].startsWith(
            QStringLiteral("Linha 1: caractere de controle ou inválido")))
            << semCaractere.Erros[0].toStdString();
}
