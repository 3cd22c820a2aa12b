// The book of prescriptions.
#include "ExportacaoRelatorio.h"
#include "RelatoriosTest.h"
#include "reports/ufrmListagemDeDioptrias.h"

#include <QComboBox>
#include <QDateEdit>

using namespace Qt::StringLiterals;

// Checks which lab orders the prescription listing reports, for which store and with which texts.
// SetUp() seeds the shared chain through medico() and os(), so that orders 1 and 3 qualify in July
// 2025 while 2, 4 and 5 each fail on one condition: no CRM, no frame, a date in August. The tests
// then open the form, choose store, doctor or period and call Prepara(), whose result says whether
// qrySolicitacao holds rows. A reply to a message box has to be queued in dialogs before the call
// that raises it.
class DioptriasTest : public RelatoriosTest {
protected:
    void SetUp() override {
        RelatoriosTest::SetUp();
        const int comCrm = medico(u"DR COM CRM"_s, u"12345"_s);
        const int semCrm = medico(u"DR SEM CRM"_s, QString());
        os(1, s1, centro, comCrm, linhaDaVenda(s1), {});
        os(2, s2, centro, semCrm, linhaDaVenda(s2), {}); // no CRM: never listed
        os(3, s3, centro, comCrm, linhaDaVenda(s3),
           linhaDaVenda(s3));                 // sold at NORTE, ordered at CENTRO
        os(4, s6, lojaNorte, comCrm, {}, {}); // no frame line: never listed
        os(5, s1, centro, comCrm, linhaDaVenda(s1), {}, QDate(2025, 8, 1)); // outside the period
    }
    // Inserts the person, the natural person and the doctor in that order, since each row carries
    // the key of the person before it. The result is idMedico, the key os() stores, not idPessoa.
    int medico(const QString& nome, const QString& crm) {
        const int p = scalar(u"INSERT INTO tbgPessoa (nmPessoa) VALUES (:n) RETURNING idPessoa"_s,
                             {{u"n"_s, nome}})
                              .toInt();
        exec(u"INSERT INTO tbgPessoaFisica (idPessoa) VALUES (:p)"_s, {{u"p"_s, p}});
        // An empty crm is bound as NULL rather than as an empty text, so the doctor has no CRM in
        // the database at all.
        return scalar(u"INSERT INTO tbgMedico (idPessoa, cdCRM) VALUES (:p, :c) RETURNING idMedico"_s,
                      {{u"p"_s, p}, {u"c"_s, crm.isEmpty() ? QVariant() : QVariant(crm)}})
                .toInt();
    }
    // A default QVariant for armacao or lente is stored as NULL, which is how order 4 gets
    // neither. The default day lies inside the July period that the tests select.
    void os(int codigo, int venda, int loja, int medico, QVariant armacao, QVariant lente,
            const QDate& dia = QDate(2025, 7, 12)) {
        exec(u"INSERT INTO labOS (cdOS, idVenda, idLoja, idMedico, idArmacao, idLente, dtOS, "
             u"nmPaciente, odlEsferico, oelEsferico) "
             "VALUES (:c, :v, :l, :m, :a, :le, :d, 'PACIENTE', '-1.25', '+0.50')"_s,
             {{u"c"_s, codigo},
              {u"v"_s, venda},
              {u"l"_s, loja},
              {u"m"_s, medico},
              {u"a"_s, armacao},
              {u"le"_s, lente},
              {u"d"_s, QDateTime(dia, QTime(9, 0))}});
    }
};

TEST_F(DioptriasTest, OrdersWithACrmByTheSaleStore) {
    struct Caso {
        const char* nome;
        int loja;
        QStringList linhas;
    };
    const QString os1 = u"1|CENTRO|DR COM CRM|12345|ANA|ARMACAO UM||-1.25"_s;
    const QString os3 = u"3|CENTRO|DR COM CRM|12345|CARLA|ARMACAO UM|ARMACAO UM|-1.25"_s;
    // Order 3 tells the two stores apart: it was placed at CENTRO for a sale made at NORTE.
    // Choosing NORTE must return it with CENTRO in the store column, and choosing CENTRO must
    // leave it out. Key 0 stands for no choice of store.
    const Caso casos[] = {
            {"every listed store", 0, {os1, os3}},
            {"the sale's store decides, the order's store is shown", lojaNorte, {os3}},
            {"the user's store", centro, {os1}},
    };
    for (const Caso& k : casos) {
        TfrmListagemDeDioptrias f;
        f.show();
        f.Filtro->Periodo->dtpInicio->setDate(QDate(2025, 7, 1));
        f.Filtro->Periodo->dtpFim->setDate(QDate(2025, 7, 31));
        TGeral::LocalizaItemComboBox(f.cmbLoja, k.loja);
        ASSERT_TRUE(f.Prepara()) << k.nome;
        EXPECT_EQ(linhas(report::QueryDataSource(*f.qrySolicitacao),
                         {u"cdOS"_s, u"nmLoja"_s, u"nmMedico"_s, u"cdCRM"_s, u"nmPessoa"_s,
                          u"dsArmacao"_s, u"dsLente"_s, u"odlEsferico"_s}),
                  k.linhas)
                << k.nome;
    }
}

TEST_F(DioptriasTest, TheUsersStoreIsPresetAndADoctorNarrows) {
    Local->idLoja = lojaNorte;
    TfrmListagemDeDioptrias f;
    f.show();
    EXPECT_EQ(f.cmbLoja->currentText(), u"NORTE"_s);
    EXPECT_EQ(f.cmbMedico->itemText(0), u"- MÉDICO OFTALMOLOGISTA-"_s);
    EXPECT_EQ(f.Filtro->Periodo->dtpInicio->date(), QDate(2025, 7, 1));
    // NORTE has order 3 of the other doctor in this period, so an empty result can only come from
    // the choice of doctor.
    f.cmbMedico->setCurrentIndex(f.cmbMedico->findText(u"DR SEM CRM"_s));
    dialogs->answer(mrOk, u"Nenhum resultado encontrado!"_s);
    EXPECT_FALSE(f.Prepara());
    Local->idLoja = vale;
    TfrmListagemDeDioptrias g;
    g.show();
    EXPECT_EQ(g.cmbLoja->currentIndex(), -1) << "a store outside the list selects nothing";
    ASSERT_TRUE(g.Prepara());
    EXPECT_EQ(g.qrySolicitacao->RecordCount(), 2) << "and reports on every listed store";
    Local->nmLogin = u"operador"_s;
    dialogs->onModal(u"report::PreviewDialog"_s, [](QDialog&) { return mrCancel; });
    g.btnVisualizarClick();
    EXPECT_EQ(g.frxReport.variableValue(u"USUARIO"_s).toText(), u"operador"_s)
            << "Usuario and USUARIO are one variable";
    // The expected values are those of order 1. Its lens was stored as NULL and its other
    // measurements were never set, hence the empty texts.
    ConfereExportacao(g.frxReport, u"qrySolicitacao"_s,
                      {u"CENTRO"_s,     u"DR COM CRM"_s, u"12345"_s, u"1"_s,
                       u"12/07/2025"_s, u"PACIENTE"_s,   u"ANA"_s,   u"ARMACAO UM"_s,
                       u""_s,           u"-1.25"_s,      u""_s,      u""_s,
                       u"+0.50"_s,      u""_s,           u""_s,      u""_s,
                       u""_s,           u""_s,           u""_s,      u""_s,
                       u""_s,           u""_s,           u""_s});
}

TEST_F(DioptriasTest, AUserWithoutStoresIsShownNoOrder) {
    // The rows go before the form is created, so its store list is filled without them.
    exec(u"DELETE FROM segUsuarioLoja WHERE idPessoa = :u"_s, {{u"u"_s, Local->idUsuario}});
    TfrmListagemDeDioptrias f;
    f.show();
    f.Filtro->Periodo->dtpInicio->setDate(QDate(2025, 7, 1));
    f.Filtro->Periodo->dtpFim->setDate(QDate(2025, 7, 31));
    ASSERT_EQ(f.cmbLoja->count(), 1) << "only the generic item";
    dialogs->answer(mrOk, u"Nenhum resultado encontrado!"_s);
    EXPECT_FALSE(f.Prepara());
}
