// Card networks and the card terminals of the shops.
#include "PagamentoTest.h"
#include "core/FormRegistry.h"
#include "platform/db/StoredProc.h"
#include "sales/SalesForms.h"
#include "sales/ufrmCadMaquineta.h"
#include "sales/ufrmCadRede.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QToolButton>
#include <functional>
#include <memory>

namespace {

// Reads one field from the rows of the form's QRY in row order, so a comparison with a QStringList
// checks values, order and row count at once. An empty result set gives an empty list.
QStringList coluna(TfrmCad_SP& f, const QString& campo) {
    QStringList out;
    const int c = f.QRY->fieldIndex(campo);
    for (int r = 0; r < f.QRY->RecordCount(); ++r) out << f.QRY->value(r, c).toString();
    return out;
}

} // namespace

// Gives the tests one shop and one network, whose ids stay in loja and rede. No terminal is
// created here, so a test that counts rows in finMaquineta starts from zero unless it calls
// criaMaquineta itself.
class Maquineta : public PagamentoTest {
protected:
    void SetUp() override {
        PagamentoTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so the failure has
        // to be asked for here. Without the check the inserts below would run on a half-prepared
        // fixture.
        if (HasFatalFailure()) return;
        loja = criaLoja(7, QStringLiteral("LOJA CENTRO"));
        rede = criaRede(QStringLiteral("010"), QStringLiteral("REDE NORTE"));
    }
    // Fills the five fields that the save checks ask for, so a test can spoil one of them and know
    // that the rest are good. The form must already be in insert mode; the callers run inclui
    // first. chkDesativada is left as it stands.
    void preenche(TfrmCadMaquineta& f) {
        escolhe(f.cmbRede, rede);
        escolhe(f.cmbLoja, loja);
        f.edtCdMaquineta->setText(QStringLiteral("POS-7"));
        f.edtSerialPOS->setText(QStringLiteral("SN123"));
        f.edtCdEstabelecimento->setText(QStringLiteral("998877"));
    }
    // Inserts straight into the table, past the form and the stored procedures, so a test can have
    // a terminal without depending on the rules it checks. The establishment and serial are fixed
    // fillers, and RETURNING hands back the new id.
    int criaMaquineta(const QString& codigo, bool desativada) {
        return scalar(QStringLiteral("INSERT INTO finMaquineta (cdMaquineta, cdEstabelecimento, "
                                     "cdSerialPOS, idLoja, idRede, "
                                     "flDesativada) VALUES (:c, 'E', 'S', :l, :r, :d) RETURNING "
                                     "idMaquineta"),
                      {{QStringLiteral("c"), codigo},
                       {QStringLiteral("l"), loja},
                       {QStringLiteral("r"), rede},
                       {QStringLiteral("d"), desativada ? 1 : 0}})
                .toInt();
    }
    int loja = 0;
    int rede = 0;
};

// The registration has to come first, because create looks the class up by its name at run time.
TEST_F(Maquineta, TheFormsOpenByClassNameFromTheMenu) {
    registerSalesForms();
    const struct {
        const char* classe;
        const char* titulo;
    } formularios[] = {
            {"TfrmCadFormaPagamento", "Forma de Pagamento"},
            {"TfrmCadMaquineta", "Cadastro de Maquineta"},
            {"TfrmCadRede", "Cadastro de Administradora"},
    };
    for (const auto& c : formularios) {
        SCOPED_TRACE(c.classe);
        std::unique_ptr<QWidget> w(FormRegistry::instance().create(QLatin1String(c.classe)));
        // qobject_cast gives null for a null pointer as well as for a wrong class, so this one
        // assertion covers both a name that creates nothing and a form that does not descend from
        // TfrmCad_SP. It must stop the test, since w is used next.
        ASSERT_NE(qobject_cast<TfrmCad_SP*>(w.get()), nullptr);
        w->show();
        EXPECT_EQ(w->windowTitle(), QString::fromUtf8(c.titulo));
    }
}

TEST_F(Maquineta, ATerminalIsSavedWithItsShopAndNetwork) {
    TfrmCadMaquineta f;
    inclui(f);
    preenche(f);
    f.chkDesativada->setChecked(true);
    grava(f);
    // A save that went through takes the form out of insert mode: Op is b here, while the refused
    // saves in the next test leave it at i. The dialog texts are printed on failure because they
    // tell why the save was refused.
    ASSERT_EQ(f.Op, TOperacao::b) << mensagens().toStdString();
    // Reads the row back by the form's own key, so the comparison is with what reached the table
    // and not with what the edits still show.
    const db::ResultSet r =
            conn().execute(QStringLiteral("SELECT cdMaquineta, cdSerialPOS, cdEstabelecimento, "
                                          "idLoja, idRede, flDesativada FROM finMaquineta "
                                          "WHERE idMaquineta = ") +
                           QString::number(f.ChaveID));
    ASSERT_EQ(r.rowCount(), 1);
    EXPECT_EQ(r.cell(0, 0).toString(), QStringLiteral("POS-7"));
    EXPECT_EQ(r.cell(0, 1).toString(), QStringLiteral("SN123"));
    EXPECT_EQ(r.cell(0, 2).toString(), QStringLiteral("998877"));
    EXPECT_EQ(r.cell(0, 3).toInt(), loja);
    EXPECT_EQ(r.cell(0, 4).toInt(), rede);
    EXPECT_EQ(r.cell(0, 5).toInt(), 1);
    // The saved terminal is shown although it is deactivated.
    EXPECT_EQ(coluna(f, QStringLiteral("cdMaquineta")), QStringList{QStringLiteral("POS-7")});
    EXPECT_TRUE(f.chkSomenteAtivos->isChecked());
}

// Starts each case from a complete form and spoils it through altera. A refusal must show the
// right message, put the focus on the field at fault, stay in insert mode and leave the table
// empty.
TEST_F(Maquineta, EachCheckNamesItsFieldAndSavesNothing) {
    struct Case {
        const char* nome;
        std::function<void(TfrmCadMaquineta&)> altera;
        const char* mensagem;
        const char* foco;
    };
    // The code is set to a single space, not cleared, so blanks must count as missing. Index 0 of
    // a combo stands for no choice. The last case empties both combos and expects the network
    // message, which fixes the order of the two checks.
    const Case casos[] = {
            {"no terminal code",
             [](TfrmCadMaquineta& f) { f.edtCdMaquineta->setText(QStringLiteral(" ")); },
             "Informe o código da maquineta!", "edtCdMaquineta"},
            {"no establishment", [](TfrmCadMaquineta& f) { f.edtCdEstabelecimento->clear(); },
             "Informe o código do estabelecimento!", "edtCdEstabelecimento"},
            {"no serial", [](TfrmCadMaquineta& f) { f.edtSerialPOS->clear(); },
             "Informe o serial POS!", "edtSerialPOS"},
            {"no network", [](TfrmCadMaquineta& f) { f.cmbRede->setCurrentIndex(0); },
             "Informe a empresa administradora!", "cmbRede"},
            {"no shop", [](TfrmCadMaquineta& f) { f.cmbLoja->setCurrentIndex(0); },
             "Informe a loja da maquineta!", "cmbLoja"},
            {"network before shop",
             [](TfrmCadMaquineta& f) {
                 f.cmbRede->setCurrentIndex(0);
                 f.cmbLoja->setCurrentIndex(0);
             },
             "Informe a empresa administradora!", "cmbRede"},
    };
    for (const Case& c : casos) {
        SCOPED_TRACE(c.nome);
        TfrmCadMaquineta f;
        inclui(f);
        preenche(f);
        c.altera(f);
        // The reply is set up before the save, because the message box appears while grava is
        // still running.
        dialogs->answer(mrOk, QString::fromUtf8(c.mensagem));
        grava(f);
        // Must be fatal: back() on an empty list is undefined.
        ASSERT_FALSE(dialogs->messages.empty());
        EXPECT_EQ(dialogs->messages.back().text, QString::fromUtf8(c.mensagem));
        EXPECT_EQ(foco(f), QLatin1String(c.foco));
        EXPECT_EQ(f.Op, TOperacao::i);
        EXPECT_EQ(contaLinhas(QStringLiteral("finMaquineta")), 0);
        // Drops this case's messages, so that back() in the next case cannot be satisfied by an
        // old one.
        dialogs->messages.clear();
    }
}

// Whoever calls them, the terminal procedures keep a terminal from being
// written without its shop, its network or its code.
TEST_F(Maquineta, TheProceduresRefuseATerminalWithoutShopNetworkOrCode) {
    // Serves as the target of the update cases and as the witness that refused calls changed
    // nothing.
    const int existente = criaMaquineta(QStringLiteral("POS-1"), false);
    struct Case {
        const char* nome;
        const char* procedimento;
        QVariant idLoja;
        QVariant idRede;
        QString codigo;
        bool grava;
    };
    // The order matters. The refused calls run while existente is still POS-1, and the final
    // update renames it to POS-9, which is checked after the loop. A missing shop is tried both as
    // 0 and as a null value, since a test for one would not catch the other.
    const Case casos[] = {
            {"insert, shop 0", "SPIfinMaquineta", 0, rede, QStringLiteral("POS-2"), false},
            {"insert, no shop", "SPIfinMaquineta", QVariant(), rede, QStringLiteral("POS-2"),
             false},
            {"insert, unknown shop", "SPIfinMaquineta", loja + 100, rede, QStringLiteral("POS-2"),
             false},
            {"insert, network 0", "SPIfinMaquineta", loja, 0, QStringLiteral("POS-2"), false},
            {"insert, blank code", "SPIfinMaquineta", loja, rede, QStringLiteral("  "), false},
            {"update, shop 0", "SPUfinMaquineta", 0, rede, QStringLiteral("POS-1"), false},
            {"insert, all there", "SPIfinMaquineta", loja, rede, QStringLiteral("POS-2"), true},
            {"update, all there", "SPUfinMaquineta", loja, rede, QStringLiteral("POS-9"), true},
    };
    for (const Case& c : casos) {
        SCOPED_TRACE(c.nome);
        // Counted anew per case because an accepted insert raises it: the table goes from 1 to 2
        // rows in "insert, all there", and the update after it must stay at 2.
        const int antes = contaLinhas(QStringLiteral("finMaquineta"));
        db::StoredProc sp(&conn(), QString::fromUtf8(c.procedimento));
        if (QLatin1String(c.procedimento).startsWith(QLatin1String("SPU")))
            sp.ParamByName(QStringLiteral("@idMaquineta")).Value = existente;
        sp.ParamByName(QStringLiteral("@cdMaquineta")).Value = c.codigo;
        sp.ParamByName(QStringLiteral("@cdEstabelecimento")).Value = QStringLiteral("E");
        sp.ParamByName(QStringLiteral("@cdSerialPOS")).Value = QStringLiteral("S");
        sp.ParamByName(QStringLiteral("@idLoja")).Value = c.idLoja;
        sp.ParamByName(QStringLiteral("@idRede")).Value = c.idRede;
        sp.ParamByName(QStringLiteral("@flDesativada")).Value = false;
        sp.ExecProc();
        // Compares two booleans, so -1 has to come back exactly when the case expects a refusal,
        // and another return value counts as accepted.
        EXPECT_EQ(sp.Retorno().toInt() == -1, !c.grava);
        const bool insere = QLatin1String(c.procedimento).startsWith(QLatin1String("SPI"));
        EXPECT_EQ(contaLinhas(QStringLiteral("finMaquineta")), antes + (insere && c.grava ? 1 : 0));
        // The terminal made at the start must keep its shop through the whole loop. For "update,
        // shop 0" this shows that the refusal left the row alone and did not merely return -1.
        EXPECT_EQ(scalar(QStringLiteral("SELECT idLoja FROM finMaquineta WHERE idMaquineta = :id"),
                         {{QStringLiteral("id"), existente}})
                          .toInt(),
                  loja);
    }
    EXPECT_EQ(scalar(QStringLiteral("SELECT cdMaquineta FROM finMaquineta WHERE idMaquineta = :id"),
                     {{QStringLiteral("id"), existente}})
                      .toString(),
              QStringLiteral("POS-9"));
}

// The filter is on when the form opens, and toggling the check box alone reloads the list, with no
// search click. With the filter off only the count is compared, so the order of the two terminals
// is left open.
TEST_F(Maquineta, DeactivatedTerminalsAreListedOnlyWhenAsked) {
    criaMaquineta(QStringLiteral("ATIVA"), false);
    criaMaquineta(QStringLiteral("PARADA"), true);
    TfrmCadMaquineta f;
    f.show();
    EXPECT_EQ(coluna(f, QStringLiteral("cdMaquineta")), QStringList{QStringLiteral("ATIVA")});
    f.chkSomenteAtivos->setChecked(false);
    EXPECT_EQ(coluna(f, QStringLiteral("cdMaquineta")).size(), 2);
    f.chkSomenteAtivos->setChecked(true);
    EXPECT_EQ(coluna(f, QStringLiteral("cdMaquineta")), QStringList{QStringLiteral("ATIVA")});
}

TEST_F(Maquineta, ANetworkCreatedFromTheTerminalIsSelected) {
    TfrmCadMaquineta f;
    inclui(f);
    // Registered before the click on btnRede, which opens the network form modally; the handler
    // then plays the user inside it. The cast to a reference throws if another kind of dialog
    // turns up.
    dialogs->onModal(QStringLiteral("frmCadRede"), [](QDialog& d) {
        auto& r = dynamic_cast<TfrmCadRede&>(d);
        r.show();
        QTest::mouseClick(r.tbtInclui, Qt::LeftButton);
        r.edtNmRede->setText(QStringLiteral("REDE NOVA"));
        r.edtCdRede->setText(QStringLiteral("077"));
        QTest::mouseClick(r.tbtGrava, Qt::LeftButton);
        return d.result();
    });
    QTest::mouseClick(f.btnRede, Qt::LeftButton);
    const int nova =
            scalar(QStringLiteral("SELECT idRede FROM finRede WHERE nmRede = 'REDE NOVA'")).toInt();
    // A query that finds no row converts to 0, so this guard keeps the comparison with the combo's
    // key from passing on 0 against 0.
    ASSERT_GT(nova, 0);
    EXPECT_EQ(TGeral::ChaveComboBox(f.cmbRede), nova);
    EXPECT_EQ(f.cmbRede->currentText(), QStringLiteral("REDE NOVA"));
}

TEST_F(Maquineta, NetworksAreFoundByNameWithTheFirstOptionAndByCodeWithTheSecond) {
    criaRede(QStringLiteral("123"), QStringLiteral("ADQUIRENTE SUL"));
    struct Case {
        int opcao;
        const char* titulo;
        const char* texto;
        QStringList achadas;
    };
    // Both texts are tried under both options, and each hits under one and misses under the other:
    // "010" is the code of REDE NORTE but part of no name. "sul" also shows that the name search
    // ignores case and matches inside the name.
    const Case casos[] = {
            {0, "Rede", "sul", {QStringLiteral("ADQUIRENTE SUL")}},
            {0, "Rede", "010", {}},
            {1, "Código", "010", {QStringLiteral("REDE NORTE")}},
            {1, "Código", "sul", {}},
    };
    // One form serves all cases, so a search must replace the rows of the one before, also when it
    // finds nothing.
    TfrmCadRede f;
    f.show();
    for (const Case& c : casos) {
        SCOPED_TRACE(c.texto);
        f.cmbLocalizaPor->setCurrentIndex(c.opcao);
        EXPECT_EQ(f.cmbLocalizaPor->currentText(), QString::fromUtf8(c.titulo));
        f.EdtTextoLocaliza->setText(QString::fromUtf8(c.texto));
        QTest::mouseClick(f.BtnLocaliza, Qt::LeftButton);
        EXPECT_EQ(coluna(f, QStringLiteral("nmRede")), c.achadas);
    }
}

TEST_F(Maquineta, ANetworkInUseIsNotDeleted) {
    criaMaquineta(QStringLiteral("POS-1"), false);
    const int livre = criaRede(QStringLiteral("999"), QStringLiteral("SEM USO"));
    // The first network is held by terminal POS-1 and must survive; the second has no terminal and
    // must go.
    for (const auto& [id, apaga] : {std::pair{rede, false}, std::pair{livre, true}}) {
        SCOPED_TRACE(id);
        TfrmCadRede f;
        f.show();
        // The delete button works on the current row, so the test stops if the wanted network
        // cannot be made current; otherwise another one would be deleted.
        ASSERT_TRUE(f.QRY->Locate(QStringLiteral("idRede"), id));
        dialogs->answer(mrYes, QStringLiteral("Deseja realmente excluir este cadastro?"));
        // The question comes in both cases and the failure message only for the network in use, so
        // the refusal follows after the user has said yes.
        if (!apaga) dialogs->answer(mrOk, QStringLiteral("Tentativa de Excluir falhou!"));
        QTest::mouseClick(f.tbtExclui, Qt::LeftButton);
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM finRede WHERE idRede = :id"),
                         {{QStringLiteral("id"), id}})
                          .toInt(),
                  apaga ? 0 : 1);
    }
}
