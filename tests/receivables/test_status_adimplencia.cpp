// The band registration: colours kept as names or "$" and eight hex digits,
// ranges and names as saved, and the bands other code relies on.
#include "RecebiveisTest.h"
#include "platform/ui/NumericEdits.h"
#include "receivables/collection/CorStatus.h"
#include "receivables/collection/ufrmCadStatusAdimplencia.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>

TEST(CorStatus, StoredTextsRoundTrip) {
    struct Case {
        const char* texto;
        bool valido;
        const char* guardado;
    } casos[] = {
            {"clRed", true, "clRed"},
            {"clbtnface", true, "clBtnFace"},
            {"clSkyBlue", true, "clSkyBlue"},
            {"$0000A5FF", true, "$0000A5FF"},
            {"$00a5ff00", true, "$00A5FF00"},
            {"$000000FF", true, "clRed"},
            {"$FF00000F", true, "clBtnFace"},
            {"azul", false, ""},
            {"$XYZ", false, ""},
            {"$", false, ""},
    };
    // Names are accepted in any case and saved in their usual spelling, and hex digits are saved
    // in upper case. A hex value that equals a named colour is saved under the name, so
    // "$000000FF" becomes clRed.
    for (const Case& c : casos) {
        quint32 cor = 0;
        EXPECT_EQ(recebiveis::TextoParaCor(QString::fromLatin1(c.texto), cor), c.valido) << c.texto;
        // A refused text has no colour to write back, so its guardado is not compared.
        if (c.valido)
            EXPECT_EQ(recebiveis::CorParaTexto(cor), QString::fromLatin1(c.guardado)) << c.texto;
    }
    // The lowest byte is red: FF is red, A5 is green and the next 00 is blue, which gives an
    // orange.
    EXPECT_EQ(recebiveis::CorTela(0x0000A5FF), QColor(0xFF, 0xA5, 0x00))
            << "the value is blue-green-red";
}

class StatusAdimplencia : public RecebiveisTest {
protected:
    // SQL cannot bind a column name as a parameter, so it is placed into the text and must be a
    // literal from these tests. The id is bound as usual.
    QVariant campo(int id, const QString& coluna) {
        return scalar(
                QStringLiteral("SELECT %1 FROM tbgStatusAdimplencia WHERE idStatusAdimplencia = :i")
                        .arg(coluna),
                {{QStringLiteral("i"), id}});
    }
};

TEST_F(StatusAdimplencia, ABandIsSavedAndShownAgainAsEntered) {
    // Declared outside the block because the first form is destroyed at its end. The second form
    // must then load the band from the database and cannot show values left in its fields.
    int id = 0;
    {
        TfrmCadStatusAdimplencia f;
        f.show();
        QTest::mouseClick(f.tbtInclui, Qt::LeftButton);
        // The trailing blanks here, and those around the description below, are there to show what
        // an insert trims.
        f.edtStatus->setText(QStringLiteral("BOM PAGADOR   "));
        f.mmoDescricao->setPlainText(QStringLiteral("  Paga quase tudo em dia "));
        f.iedtVde->setValor(1);
        f.iedtVate->setValor(3);
        f.iedtPde->setValor(0);
        f.iedtPate->setValor(5);
        f.iedtOrdem->setValor(7);
        f.clbStatus->SetSelectedText(QStringLiteral("$0012AB34"));
        QTest::mouseClick(f.tbtGrava, Qt::LeftButton);
        // After saving, ChaveID holds the key of the new record.
        id = f.ChaveID;
    }
    // Id 8 is a band that already exists, as the deletion test shows, so a new one must come after
    // it.
    ASSERT_GT(id, 8);
    EXPECT_EQ(campo(id, QStringLiteral("nmStatusAdimplencia")).toString(),
              QStringLiteral("BOM PAGADOR"))
            << "trimmed on insert";
    EXPECT_EQ(campo(id, QStringLiteral("dsStatusAdimplencia")).toString(),
              QStringLiteral("Paga quase tudo em dia"));
    EXPECT_EQ(campo(id, QStringLiteral("cdCor")).toString(), QStringLiteral("$0012AB34"));

    TfrmCadStatusAdimplencia f;
    f.show();
    // Altera works on the record the query stands on, so the new band has to be located first.
    ASSERT_TRUE(f.QRY->Locate(QStringLiteral("idStatusAdimplencia"), id));
    QTest::mouseClick(f.tbtAltera, Qt::LeftButton);
    EXPECT_EQ(f.iedtVde->Valor(), 1);
    EXPECT_EQ(f.iedtVate->Valor(), 3);
    EXPECT_EQ(f.iedtPde->Valor(), 0);
    EXPECT_EQ(f.iedtPate->Valor(), 5);
    EXPECT_EQ(f.iedtOrdem->Valor(), 7);
    EXPECT_EQ(recebiveis::CorParaTexto(f.clbStatus->Selected()), QStringLiteral("$0012AB34"));
    // An update keeps the name exactly as typed, unlike an insert, so these two blanks must still
    // be in the table afterwards.
    f.edtStatus->setText(QStringLiteral("BOM PAGADOR  "));
    f.clbStatus->SetSelectedText(QStringLiteral("clTeal"));
    QTest::mouseClick(f.tbtGrava, Qt::LeftButton);
    EXPECT_EQ(campo(id, QStringLiteral("nmStatusAdimplencia")).toString(),
              QStringLiteral("BOM PAGADOR  "))
            << "as typed on update";
    EXPECT_EQ(campo(id, QStringLiteral("cdCor")).toString(), QStringLiteral("clTeal"));
}

TEST_F(StatusAdimplencia, TheFixedBandsCannotBeDeletedFromTheForm) {
    TfrmCadStatusAdimplencia f;
    f.show();
    ASSERT_TRUE(f.QRY->Locate(QStringLiteral("idStatusAdimplencia"), 8));
    // Both answers are set before the click, since the question and the failure message come up
    // while the click is still being handled.
    dialogs->answer(mrYes, QStringLiteral("Deseja realmente excluir este cadastro?"));
    dialogs->answer(mrOk, QStringLiteral("Tentativa de Excluir falhou!"));
    QTest::mouseClick(f.tbtExclui, Qt::LeftButton);
    EXPECT_TRUE(dialogs->texts().contains(QStringLiteral("Tentativa de Excluir falhou!")))
            << dialogs->texts().join(QLatin1Char('|')).toStdString();
    // Reads the table itself, because a message alone would not prove that the row is still there.
    EXPECT_EQ(campo(8, QStringLiteral("nmStatusAdimplencia")).toString(),
              QStringLiteral("QUITADA"));
}

class Eventos : public RecebiveisTest {};

TEST_F(Eventos, AnEventThatCannotBeWrittenRaises) {
    // A real sale and a real duplicata let the rows with type 999 fail on the type alone, not on a
    // missing owner.
    const int v = venda();
    const int d = duplicata();
    struct Case {
        const char* nome;
        const char* procedimento;
        const char* chave;
        int dono;
        int tipo;
    } casos[] = {
            {"venda inexistente", "SPItbgEventoVenda2", "@idVenda", 999999, 12},
            {"tipo inexistente na venda", "SPItbgEventoVenda2", "@idVenda", v, 999},
            {"duplicata inexistente", "SPIfinDuplicataEvento", "@idDuplicata", 999999, 2},
            {"tipo inexistente na duplicata", "SPIfinDuplicataEvento", "@idDuplicata", d, 999},
    };
    for (const Case& c : casos) {
        // A new procedure object for each row keeps parameters of the previous one from carrying
        // over.
        db::StoredProc sp(&conn(), QString::fromLatin1(c.procedimento));
        sp.ParamByName(QStringLiteral("@idEvento")).Value = QVariant();
        sp.ParamByName(QString::fromLatin1(c.chave)).Value = c.dono;
        // The two procedures name the user's parameter differently. The std::string makes this a
        // comparison of text; two char pointers would be compared by address.
        sp.ParamByName(QString::fromLatin1(std::string(c.procedimento) == "SPItbgEventoVenda2"
                                                   ? "@idPessoa"
                                                   : "@idUsuario"))
                .Value = Local->idUsuario;
        sp.ParamByName(QStringLiteral("@idTipoEvento")).Value = c.tipo;
        sp.ParamByName(QStringLiteral("@dsEvento")).Value = QStringLiteral("teste");
        EXPECT_ANY_THROW(sp.ExecProc()) << c.nome;
    }
    // Counts cannot be negative, so a sum of 0 means both tables are empty and no failed call left
    // a row behind.
    EXPECT_EQ(contaLinhas(QStringLiteral("tbgEventoVenda")) +
                      contaLinhas(QStringLiteral("finDuplicataEvento")),
              0);
}

TEST_F(Eventos, TheTextKeepsAtMost350CharactersAndTheDatabaseDatesDuplicataEvents) {
    const int d = duplicata();
    db::StoredProc sp(&conn(), QStringLiteral("SPIfinDuplicataEvento"));
    sp.ParamByName(QStringLiteral("@idEvento")).Value = QVariant();
    sp.ParamByName(QStringLiteral("@idDuplicata")).Value = d;
    sp.ParamByName(QStringLiteral("@idUsuario")).Value = Local->idUsuario;
    sp.ParamByName(QStringLiteral("@idTipoEvento")).Value = 10;
    // The opening text has 36 characters, so with 400 more the event is 436 long and the last 86
    // must be cut.
    sp.ParamByName(QStringLiteral("@dsEvento")).Value =
            QStringLiteral("Cancelamento da Duplicata - motivo: ") + QString(400, QLatin1Char('x'));
    sp.ExecProc();
    // @idEvento goes in as null and comes back with the new event's key, which both queries below
    // use.
    const int id = sp.ParamByName(QStringLiteral("@idEvento")).Value.toInt();
    ASSERT_GT(id, 0);
    EXPECT_EQ(
            scalar(QStringLiteral(
                           "SELECT dsEvento FROM finDuplicataEvento WHERE idDuplicataEvento = :e"),
                   {{QStringLiteral("e"), id}})
                    .toString()
                    .size(),
            350);
    // No date is passed to the procedure, so the stored one comes from the database. The
    // comparison is exact, so the database's clock has to agree with Agora.
    EXPECT_EQ(db::parseIsoDateTime(scalar(QStringLiteral("SELECT dtEvento FROM finDuplicataEvento "
                                                         "WHERE idDuplicataEvento = :e"),
                                          {{QStringLiteral("e"), id}})
                                           .toString()),
              Agora);
}
