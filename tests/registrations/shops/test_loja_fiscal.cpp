// The shop's fiscal settings: who may change them, the sealed activation
// code, the NF-e numbering set once, the request key and the eNotas id.
#include "LojaTest.h"

#include <QRegularExpression>

namespace {

// What a user without the fiscal operation might leave in the controls.
void alteraFiscais(TfrmCadLoja& f) {
    // Qt setters act on a disabled control too, so these values reach the form even where the user
    // could not type them. Each differs from what lojaComFiscais() stores by default (series "1",
    // last number 41), so a value that slips into the row shows in the comparison.
    f.mmoSignAC->setPlainText(QStringLiteral("ASSINATURA FORJADA"));
    f.edtAtivacao->setText(QStringLiteral("111111"));
    f.edtChaveAcessoValidador->setText(QStringLiteral("VALIDADOR FORJADO"));
    f.edtSerie->setText(QStringLiteral("9"));
    f.iedtUltimaNFe->setValor(999);
    f.rgTipoEmissao->setItemIndex(1);
}

} // namespace

// Sets up shops with their fiscal columns written straight to the database and reads those columns
// back without the form, so a test compares what was stored and not what the form displays.
class LojaFiscal : public LojaTest {
protected:
    struct Fiscais {
        // The order follows the SELECT in fiscais(), which fills the struct by position: a column
        // added or moved there has to move here as well.
        QVariant signAC, ativacao, validador, serie, ultima, proxima, enotas;
        // Compares member by member, so a single EXPECT_EQ covers the whole set of columns and
        // fails if just one of them moved.
        bool operator==(const Fiscais&) const = default;
    };
    Fiscais fiscais(int idLoja) {
        const db::ResultSet r = conn().execute(
                QStringLiteral("SELECT SignAC, cdAtivacao, chAcessoValidador, cdSerie, "
                               "cdUltimaNFe, cdProximaNFe, flENotas FROM tbgLoja WHERE idLoja = ") +
                QString::number(idLoja));
        EXPECT_EQ(r.rowCount(), 1);
        // EXPECT_EQ reports the failure but carries on, and ASSERT_EQ cannot be used in a function
        // that returns a value. This return keeps the cells of a missing row from being read.
        if (r.rowCount() != 1) return {};
        // The flag alone is converted to int, so it compares equal to the plain 0 written in the
        // expected struct; the others stay as QVariant to keep null distinct from a value.
        return {r.cell(0, 0), r.cell(0, 1), r.cell(0, 2),        r.cell(0, 3),
                r.cell(0, 4), r.cell(0, 5), r.cell(0, 6).toInt()};
    }
    // A shop with every fiscal setting stored, the activation code sealed.
    int lojaComFiscais(int codigo, int nCnpj, const QVariant& serie = QStringLiteral("1"),
                       const QVariant& ultima = 41) {
        // The code also goes into the shop's name, the company's name and the request key. Give
        // each shop of a test its own codigo and nCnpj, because the form refuses a code or CNPJ
        // that another shop has.
        const int id = lojaDireta(
                codigo, QStringLiteral("LOJA %1").arg(codigo), regiaoSul, gerente,
                pessoaJuridica(QStringLiteral("EMPRESA %1 LTDA").arg(codigo), cnpj(nCnpj)));
        // The next number follows from the last: 41 stores 42, and a null last number leaves the
        // next one null too, so the pair is set or unset together.
        exec(QStringLiteral("UPDATE tbgLoja SET SignAC = 'ASSINATURA GRAVADA', cdAtivacao = :a, "
                            "chAcessoValidador = 'VALIDADOR', "
                            "chRequisicao = :req, cdSerie = :s, cdUltimaNFe = :u, cdProximaNFe = "
                            ":p, flENotas = 1 WHERE idLoja = :id"),
             {{QStringLiteral("a"), Segredo::Fecha(QStringLiteral("123456"))},
              {QStringLiteral("req"), QStringLiteral("REQ-%1").arg(codigo)},
              {QStringLiteral("s"), serie},
              {QStringLiteral("u"), ultima},
              {QStringLiteral("p"), ultima.isNull() ? QVariant() : QVariant(ultima.toInt() + 1)},
              {QStringLiteral("id"), id}});
        // The company needs an address and a regime to be saved again.
        exec(QStringLiteral(
                     "UPDATE tbgPessoa SET idLogradouro = :r, nnEndereco = '5' WHERE idPessoa = "
                     "(SELECT idPessoaJuridica FROM tbgLoja WHERE idLoja = :id)"),
             {{QStringLiteral("r"), rua}, {QStringLiteral("id"), id}});
        // The regime is in tbgPessoaJuridica while the address is in tbgPessoa, hence a second
        // statement for the same company.
        exec(QStringLiteral("UPDATE tbgPessoaJuridica SET idCRT = 1 WHERE idPessoa = (SELECT "
                            "idPessoaJuridica FROM tbgLoja WHERE idLoja = :id)"),
             {{QStringLiteral("id"), id}});
        return id;
    }
    // In Qt a control inside a disabled group box reports itself disabled, so checking the group
    // answers for what it contains.
    static void gruposFiscais(TfrmCadLoja& f, bool habilitados) {
        EXPECT_EQ(f.gbCFE->isEnabled(), habilitados);
        EXPECT_EQ(f.gbNumeracao->isEnabled(), habilitados);
        EXPECT_EQ(f.rgTipoEmissao->isEnabled(), habilitados);
        // Never editable, whoever the user.
        EXPECT_FALSE(f.edtRequisicao->isEnabled());
        EXPECT_FALSE(f.iedtProximaNFe->isEnabled());
    }
};

// No logaCom() here: the login the fixture starts with does not have the fiscal operation.
TEST_F(LojaFiscal, WithoutTheOperationANewShopTakesNoFiscalSettings) {
    TfrmCadLoja f;
    inclui(f);
    gruposFiscais(f, false);
    preencheValido(f);
    // Comes after preencheValido(), so nothing that helper fills in can replace these values
    // before the save.
    alteraFiscais(f);
    // The signature is not asked of who cannot type it.
    grava(f);
    // Op back at b means the save went through; a refused one stays in its editing state. The
    // dialogs' texts are printed on failure to show why. It is an ASSERT because ChaveID is used
    // next.
    ASSERT_EQ(f.Op, TOperacao::b) << dialogs->texts().join(QLatin1Char('|')).toStdString();
    // The text and number columns are expected as null, not empty or zero; the eNotas flag is
    // expected as 0.
    const Fiscais esperado{QVariant(), QVariant(), QVariant(), QVariant(),
                           QVariant(), QVariant(), 0};
    EXPECT_EQ(fiscais(f.ChaveID), esperado);
    // The request key is the form's own, not a setting.
    EXPECT_FALSE(campoLoja(f.ChaveID, QStringLiteral("chRequisicao")).isNull());
}

TEST_F(LojaFiscal, WithTheOperationANewShopTakesThemAll) {
    logaCom({Fiscal});
    TfrmCadLoja f;
    inclui(f);
    gruposFiscais(f, true);
    EXPECT_TRUE(f.edtSerie->isEnabled());
    EXPECT_TRUE(f.iedtUltimaNFe->isEnabled());
    // Item 0 is the starting choice. alteraFiscais() moves it to 1, and flENotas is expected as 1
    // after the save.
    EXPECT_EQ(f.rgTipoEmissao->ItemIndex(), 0);
    preencheValido(f);
    alteraFiscais(f);
    grava(f);
    ASSERT_EQ(f.Op, TOperacao::b) << dialogs->texts().join(QLatin1Char('|')).toStdString();
    const Fiscais gravado = fiscais(f.ChaveID);
    EXPECT_EQ(gravado.signAC.toString(), QStringLiteral("ASSINATURA FORJADA"));
    EXPECT_EQ(gravado.validador.toString(), QStringLiteral("VALIDADOR FORJADO"));
    EXPECT_EQ(gravado.serie.toString(), QStringLiteral("9"));
    EXPECT_EQ(gravado.ultima.toInt(), 999);
    // Nobody typed the next number: 999 was entered as the last one, and the save derives 1000.
    EXPECT_EQ(gravado.proxima.toInt(), 1000);
    EXPECT_EQ(gravado.enotas.toInt(), 1);
    // Stored sealed, opened only with the installation's key.
    EXPECT_NE(gravado.ativacao.toString(), QStringLiteral("111111"));
    // Inequality alone would accept a code stored in clear with a prefix or suffix, so the digits
    // must not appear anywhere in the text.
    EXPECT_FALSE(gravado.ativacao.toString().contains(QStringLiteral("111111")));
    EXPECT_TRUE(Segredo::Selado(gravado.ativacao));
    EXPECT_EQ(Segredo::Abre(gravado.ativacao), QStringLiteral("111111"));
}

TEST_F(LojaFiscal, WithoutTheOperationAnUpdateKeepsTheStoredSettings) {
    // Series and last number are left null on purpose. Stored ones are read-only for everybody, so
    // only empty ones show that the missing operation is what keeps them from being written.
    const int id = lojaComFiscais(20, 20202020, QVariant(), QVariant());
    const Fiscais antes = fiscais(id);
    TfrmCadLoja f;
    altera(f, id);
    gruposFiscais(f, false);
    // Nothing of the sealed code reaches the screen.
    EXPECT_EQ(f.edtAtivacao->text(), QString());
    alteraFiscais(f);
    // An ordinary field changes too, which proves that the save wrote the row and did not simply
    // skip it.
    f.edtNomeLoja->setText(QStringLiteral("LOJA RENOMEADA"));
    grava(f);
    ASSERT_EQ(f.Op, TOperacao::b) << dialogs->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(campoLoja(id, QStringLiteral("nmLoja")).toString(), QStringLiteral("LOJA RENOMEADA"));
    EXPECT_EQ(fiscais(id), antes);
}

TEST_F(LojaFiscal, WithTheOperationTheActivationCodeIsShownMaskedAndKeptUntilChanged) {
    logaCom({Fiscal});
    const int id = lojaComFiscais(21, 21212121);
    // The sealed text itself is kept, not the code inside it, so that sealing the same code again
    // can be noticed.
    const QVariant selado = campoLoja(id, QStringLiteral("cdAtivacao"));
    {
        TfrmCadLoja f;
        altera(f, id);
        gruposFiscais(f, true);
        EXPECT_EQ(f.edtAtivacao->echoMode(), QLineEdit::Password);
        EXPECT_EQ(f.edtAtivacao->text(), QStringLiteral("123456"));
        // In password mode text() still gives the real code while displayText() gives the mask
        // characters.
        EXPECT_NE(f.edtAtivacao->displayText(), QStringLiteral("123456"));
        // Another fiscal field changes in the same save, so the unchanged activation code below is
        // not the result of a save that left all fiscal fields alone.
        f.mmoSignAC->setPlainText(QStringLiteral("NOVA ASSINATURA"));
        grava(f);
        ASSERT_EQ(f.Op, TOperacao::b) << dialogs->texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(campoLoja(id, QStringLiteral("SignAC")).toString(),
                  QStringLiteral("NOVA ASSINATURA"));
        // Left as loaded, the stored value is not even sealed again.
        EXPECT_EQ(campoLoja(id, QStringLiteral("cdAtivacao")), selado);
    }
    // A second form loads the shop afresh, after the first one has been destroyed with its block.
    TfrmCadLoja f;
    altera(f, id);
    f.edtAtivacao->setText(QStringLiteral("654321"));
    grava(f);
    ASSERT_EQ(f.Op, TOperacao::b);
    const QVariant novo = campoLoja(id, QStringLiteral("cdAtivacao"));
    EXPECT_TRUE(Segredo::Selado(novo));
    EXPECT_EQ(Segredo::Abre(novo), QStringLiteral("654321"));
}

TEST_F(LojaFiscal, TheActivationCodeIsInNoListNorView) {
    logaCom({Fiscal});
    lojaComFiscais(22, 22222223);
    TfrmCadLoja f;
    f.show();
    ASSERT_GT(f.QRY->RecordCount(), 0);
    for (int i = 0; i < f.QRY->FieldCount(); ++i)
        EXPECT_NE(f.QRY->FieldName(i).toLower(), QStringLiteral("cdativacao"));
    // SELECT * also catches the column if it is added to the view later. Names are lowered first,
    // so its spelling in the view makes no difference.
    db::Query vista(&conn());
    vista.SQL.setText(QStringLiteral("SELECT * FROM vwLoja"));
    vista.Open();
    for (int i = 0; i < vista.FieldCount(); ++i)
        EXPECT_NE(vista.FieldName(i).toLower(), QStringLiteral("cdativacao"));
}

TEST_F(LojaFiscal, StoredSeriesAndLastNumberStayReadOnlyEvenForTheOperation) {
    logaCom({Fiscal});
    // The two fields lock separately. With only series "2" stored, the attempt to set 7 and 70
    // keeps "2" but stores 70, and 71 as the next number; with both stored, "1", 41 and 42 remain.
    const struct {
        const char* nome;
        QVariant serie;
        QVariant ultima;
    } casos[] = {
            {"both stored", QStringLiteral("1"), 41},
            {"only the series", QStringLiteral("2"), QVariant()},
            {"none", QVariant(), QVariant()},
    };
    int codigo = 30;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // Code and CNPJ move on with each case (31 and 30000031 first), since the shops of earlier
        // cases are still in the database.
        ++codigo;
        const int id = lojaComFiscais(codigo, 30000000 + codigo, c.serie, c.ultima);
        TfrmCadLoja f;
        altera(f, id);
        EXPECT_EQ(f.edtSerie->isEnabled(), c.serie.isNull());
        // Besides being disabled, a locked field takes no focus, so the Tab key passes it by.
        EXPECT_EQ(f.edtSerie->focusPolicy() == Qt::NoFocus, !c.serie.isNull());
        EXPECT_EQ(f.iedtUltimaNFe->isEnabled(), c.ultima.isNull());
        EXPECT_EQ(f.iedtUltimaNFe->focusPolicy() == Qt::NoFocus, !c.ultima.isNull());
        EXPECT_EQ(f.edtSerie->text(), c.serie.toString());
        if (!c.ultima.isNull()) {
            EXPECT_EQ(f.iedtUltimaNFe->Valor(), c.ultima.toInt());
            EXPECT_EQ(f.iedtProximaNFe->Valor(), c.ultima.toInt() + 1);
        }
        // Whatever reaches the controls, a stored value is not replaced.
        f.edtSerie->setText(QStringLiteral("7"));
        f.iedtUltimaNFe->setValor(70);
        grava(f);
        ASSERT_EQ(f.Op, TOperacao::b) << dialogs->texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(campoLoja(id, QStringLiteral("cdSerie")).toString(),
                  c.serie.isNull() ? QStringLiteral("7") : c.serie.toString());
        EXPECT_EQ(campoLoja(id, QStringLiteral("cdUltimaNFe")).toInt(),
                  c.ultima.isNull() ? 70 : c.ultima.toInt());
        EXPECT_EQ(campoLoja(id, QStringLiteral("cdProximaNFe")).toInt(),
                  c.ultima.isNull() ? 71 : c.ultima.toInt() + 1);
    }
}

TEST_F(LojaFiscal, ALastNumberLeftBlankStaysUnsetAndEditable) {
    logaCom({Fiscal});
    const int id = lojaComFiscais(35, 35000035, QVariant(), QVariant());
    {
        TfrmCadLoja f;
        altera(f, id);
        // A null last number appears as 0, and an untouched 0 is saved as null again.
        EXPECT_EQ(f.iedtUltimaNFe->Valor(), 0);
        f.edtSerie->setText(QStringLiteral("1"));
        grava(f);
        ASSERT_EQ(f.Op, TOperacao::b) << dialogs->texts().join(QLatin1Char('|')).toStdString();
    }
    EXPECT_TRUE(campoLoja(id, QStringLiteral("cdUltimaNFe")).isNull());
    // The next number must not be derived from the blank either, which would give 0 + 1 = 1.
    EXPECT_TRUE(campoLoja(id, QStringLiteral("cdProximaNFe")).isNull());
    TfrmCadLoja f;
    altera(f, id);
    EXPECT_TRUE(f.iedtUltimaNFe->isEnabled());
    // The series saved a moment ago is now locked, while the number left blank can still be
    // entered.
    EXPECT_FALSE(f.edtSerie->isEnabled());
}

TEST_F(LojaFiscal, TheRequestKeyIsGeneratedAndNeverRepeated) {
    const int outra = lojaComFiscais(40, 40404040);
    // The key is "REQ-40", which does not fit the pattern below, so a new shop that kept it would
    // fail both checks.
    const QString tomada = campoLoja(outra, QStringLiteral("chRequisicao")).toString();
    const QRegularExpression guid(
            QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"));
    const struct {
        const char* nome;
        QString inicial;
    } casos[] = {{"empty", QString()}, {"taken by another shop", tomada}};
    int codigo = 50;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        TfrmCadLoja f;
        inclui(f);
        ++codigo;
        preencheValido(f, codigo, 50000000 + codigo);
        // Set after preencheValido() and straight into a field that is never enabled, to start the
        // save from an empty key and from one already in use.
        f.edtRequisicao->setText(c.inicial);
        grava(f);
        ASSERT_EQ(f.Op, TOperacao::b) << dialogs->texts().join(QLatin1Char('|')).toStdString();
        const QString chave = campoLoja(f.ChaveID, QStringLiteral("chRequisicao")).toString();
        EXPECT_TRUE(guid.match(chave).hasMatch()) << chave.toStdString();
        EXPECT_NE(chave, tomada);
    }
    // The shop's own key is no collision.
    TfrmCadLoja f;
    // "REQ-40" has to survive as it is: an update neither replaces the shop's key nor rewrites it
    // in the generated format.
    altera(f, outra);
    grava(f);
    ASSERT_EQ(f.Op, TOperacao::b) << dialogs->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(campoLoja(outra, QStringLiteral("chRequisicao")).toString(), tomada);
}

TEST_F(LojaFiscal, ABlankENotasIdIsSentAsEmptyText) {
    TfrmCadLoja f;
    inclui(f);
    preencheValido(f);
    f.edtIdEmpresaENotas->clear();
    grava(f);
    ASSERT_EQ(f.Op, TOperacao::b) << dialogs->texts().join(QLatin1Char('|')).toStdString();
    const QVariant enviado = f.SPI.ParamByName(QStringLiteral("@dsIdEmpresaENotas")).Value;
    EXPECT_FALSE(enviado.isNull());
    // A null QString compares equal to an empty one, so the comparison below could not tell them
    // apart; this line can.
    EXPECT_FALSE(enviado.toString().isNull());
    EXPECT_EQ(enviado.toString(), QString());
    // The same distinction is checked in the table: the column holds an empty text, not null.
    const QVariant gravado = campoLoja(f.ChaveID, QStringLiteral("dsIdEmpresaENotas"));
    EXPECT_FALSE(gravado.isNull());
    EXPECT_EQ(gravado.toString(), QString());
}
