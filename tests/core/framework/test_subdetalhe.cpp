// The assignment form: differences only, all or nothing.
#include "FrameworkTest.h"
#include "core/ufrmCad_SubDetalhe.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTreeWidget>

namespace {

// The insert procedure throws for this code only after its INSERT has run, so a save that includes
// it fails with rows already written. SetUp registers it as ESTORNO.
constexpr int CodigoQueFalha = 100000999;

// Operations assigned to permission groups, written by test procedures; the
// insert fails for one operation code, as a constraint of a server would.
class TfrmAtribuicaoTeste : public TfrmCad_SubDetalhe {
public:
    // The two procedure names must match those registered in registraProcedimentos, because the
    // form finds its insert and delete procedures by name alone.
    explicit TfrmAtribuicaoTeste(QWidget* parent = nullptr) : TfrmCad_SubDetalhe(parent) {
        setObjectName(QStringLiteral("frmAtribuicaoTeste"));
        spInsere.setProcedureName(QStringLiteral("SPItesteOperacaoGrupo"));
        spExclui.setProcedureName(QStringLiteral("SPDtesteOperacaoGrupo"));
    }
    // Fills the group list and sets IdentificadorSubDetalhe, which MontaSubDetalhes uses as the
    // field name for each row's id. It therefore has to run before the first load of operations.
    void MontaGrupos() override {
        IdentificadorSubDetalhe = QStringLiteral("idOperacao");
        qryGrupo->SQL.setText(
                QStringLiteral("SELECT idGrupo, nmGrupo FROM segGrupo ORDER BY nmGrupo"));
        Local->AbreConexao(*qryGrupo);
        // Cleared before filling, so that a reload replaces the groups instead of adding them a
        // second time.
        LsvGrupo->clear();
        for (qryGrupo->First(); !qryGrupo->Eof(); qryGrupo->Next())
            AdicionaGrupo(qryGrupo->FieldByName(QStringLiteral("nmGrupo")).AsString(),
                          qryGrupo->FieldByName(QStringLiteral("idGrupo")).AsInteger());
    }
    // Lists the operations for the selected group and ticks those it already holds. With the
    // fixture's data the query gives four rows: SomenteSelecionadas true keeps one, ABRIR CAIXA,
    // and false keeps all four with that one ticked.
    void MontaSubDetalhes(bool SomenteSelecionadas) override {
        qrySubDetalhe->Close();
        qrySubDetalhe->Parameters.Clear();
        // The group condition stands in the ON clause, not in a WHERE. An operation the group
        // lacks then still comes back, with a null idGrupo; in a WHERE it would be dropped and
        // could never be ticked.
        qrySubDetalhe->SQL.setText(
                QStringLiteral("SELECT O.idOperacao, O.nmOperacao, OG.idGrupo FROM segOperacao O "
                               "LEFT JOIN segOperacaoGrupo OG ON OG.idOperacao = O.idOperacao AND "
                               "OG.idGrupo = :g ORDER BY O.nmOperacao"));
        qrySubDetalhe->ParamByName(QStringLiteral("g")).Value = GrupoSelecionado();
        Local->AbreConexao(*qrySubDetalhe);
        lsvDetalhe->clear();
        for (qrySubDetalhe->First(); !qrySubDetalhe->Eof(); qrySubDetalhe->Next()) {
            // A null idGrupo means the join found no assignment of this operation to the group.
            const bool atribuida = !qrySubDetalhe->FieldByName(QStringLiteral("idGrupo")).IsNull();
            if (SomenteSelecionadas && !atribuida) continue;
            AdicionaDetalhe(qrySubDetalhe->FieldByName(QStringLiteral("nmOperacao")).AsString(),
                            qrySubDetalhe->FieldByName(IdentificadorSubDetalhe).AsInteger(),
                            atribuida);
        }
        // The base class part runs last, when the list already holds its rows and their initial
        // ticks.
        TfrmCad_SubDetalhe::MontaSubDetalhes(SomenteSelecionadas);
    }
    // Binds the pair held in idGrupo and idDetalhe, so both must hold the row being written before
    // this is called. SetDelete follows the same rule for the removal procedure.
    void SetInsert() override {
        spInsere.ParamByName(QStringLiteral("@idGrupo")).Value = idGrupo;
        spInsere.ParamByName(QStringLiteral("@idOperacao")).Value = idDetalhe;
    }
    void SetDelete() override {
        spExclui.ParamByName(QStringLiteral("@idGrupo")).Value = idGrupo;
        spExclui.ParamByName(QStringLiteral("@idOperacao")).Value = idDetalhe;
    }
    // Finds a row by its exact, case-sensitive text and gives nullptr when it is not listed. The
    // tests use the result unchecked, so the row must be visible under the current filter. Look it
    // up again after a save or filter change: MontaSubDetalhes clears the list, which deletes the
    // old items.
    QTreeWidgetItem* item(const QString& nome) {
        for (int i = 0; i < lsvDetalhe->topLevelItemCount(); ++i)
            if (lsvDetalhe->topLevelItem(i)->text(0) == nome) return lsvDetalhe->topLevelItem(i);
        return nullptr;
    }
    // Names come in display order, so comparing them checks the sorting as well as the contents.
    QStringList nomes() {
        QStringList out;
        for (int i = 0; i < lsvDetalhe->topLevelItemCount(); ++i)
            out << lsvDetalhe->topLevelItem(i)->text(0);
        return out;
    }
};

// Both procedures take the same two parameters, spelled as in SetInsert and SetDelete. They run
// plain SQL and set 1 as the return value when they get to the end.
void registraProcedimentos() {
    const QStringList params{QStringLiteral("@idGrupo"), QStringLiteral("@idOperacao")};
    db::ProcRegistry::add(QStringLiteral("SPItesteOperacaoGrupo"), params, [](db::ProcContext& c) {
        c.exec(QStringLiteral("INSERT INTO segOperacaoGrupo (idGrupo, idOperacao) VALUES (:g, :o)"),
               {{QStringLiteral("g"), c.in(QStringLiteral("@idGrupo"))},
                {QStringLiteral("o"), c.in(QStringLiteral("@idOperacao"))}});
        // The check comes after the INSERT on purpose: the row already exists when the exception
        // is thrown, so only a rollback by the caller can remove it.
        if (c.scalar(QStringLiteral("SELECT cdOperacao FROM segOperacao WHERE idOperacao = :o"),
                     {{QStringLiteral("o"), c.in(QStringLiteral("@idOperacao"))}})
                    .toInt() == CodigoQueFalha)
            throw db::DbError(db::ErrorKind::Constraint, QStringLiteral("violação de chave"));
        c.setRetorno(1);
    });
    db::ProcRegistry::add(QStringLiteral("SPDtesteOperacaoGrupo"), params, [](db::ProcContext& c) {
        c.exec(QStringLiteral(
                       "DELETE FROM segOperacaoGrupo WHERE idGrupo = :g AND idOperacao = :o"),
               {{QStringLiteral("g"), c.in(QStringLiteral("@idGrupo"))},
                {QStringLiteral("o"), c.in(QStringLiteral("@idOperacao"))}});
        c.setRetorno(1);
    });
}

} // namespace

class SubDetalhe : public FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        registraProcedimentos();
        grupo = criaGrupo(QStringLiteral("CAIXA"));
        // The list shows every operation: only this test's ones, not the menu's.
        exec(QStringLiteral("DELETE FROM segOperacao"));
        // Four operations in all, which is the row count the tests expect once the filter is off.
        for (const auto& [cd, nome] :
             {std::pair{100000401, "ABRIR CAIXA"}, std::pair{100000402, "FECHAR CAIXA"},
              std::pair{100000403, "SANGRIA"}, std::pair{CodigoQueFalha, "ESTORNO"}})
            exec(QStringLiteral("INSERT INTO segOperacao (cdOperacao, nmOperacao) VALUES (:c, :n)"),
                 {{QStringLiteral("c"), cd}, {QStringLiteral("n"), QString::fromUtf8(nome)}});
        // Each test starts with ABRIR CAIXA as the only assignment, and the expected results are
        // changes from that state.
        concede(grupo, 100000401);
    }
    // Reads the assignments from the database rather than from the form, so it shows what was
    // really saved. Sorting by name makes the result independent of the order in which rows were
    // ticked or inserted.
    QStringList atribuidas() {
        db::Params p;
        p.ParamByName(QStringLiteral("g")).Value = grupo;
        const db::ResultSet r =
                conn().execute(QStringLiteral("SELECT O.nmOperacao FROM segOperacaoGrupo OG JOIN "
                                              "segOperacao O ON O.idOperacao = OG.idOperacao "
                                              "WHERE OG.idGrupo = :g ORDER BY O.nmOperacao"),
                               p);
        QStringList out;
        for (int i = 0; i < r.rowCount(); ++i) out << r.cell(i, 0).toString();
        return out;
    }
    int grupo = 0;
};

TEST_F(SubDetalhe, OnlyAssignedMembersAreListedAndTickingTwiceWritesNothing) {
    TfrmAtribuicaoTeste f;
    f.show();
    EXPECT_EQ(f.nomes(), QStringList{QStringLiteral("ABRIR CAIXA")});
    // The filter starts ticked, so this click turns it off and the list grows from one row to
    // four.
    QTest::mouseClick(f.ChbSomenteSelecionados, Qt::LeftButton);
    EXPECT_EQ(f.lsvDetalhe->topLevelItemCount(), 4);
    // Ticking and unticking brings the row back to its loaded state, so Gravar must find no
    // difference to write.
    f.item(QStringLiteral("SANGRIA"))->setCheckState(0, Qt::Checked);
    f.item(QStringLiteral("SANGRIA"))->setCheckState(0, Qt::Unchecked);
    QTest::mouseClick(f.BtnGravar, Qt::LeftButton);
    EXPECT_EQ(atribuidas(), QStringList{QStringLiteral("ABRIR CAIXA")});
    EXPECT_TRUE(dialogs->messages.empty());
}

TEST_F(SubDetalhe, GravarWritesExactlyTheDifferences) {
    TfrmAtribuicaoTeste f;
    f.show();
    // Unticked while only the assigned are listed: it stays until Gravar.
    f.item(QStringLiteral("ABRIR CAIXA"))->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(f.lsvDetalhe->topLevelItemCount(), 1);
    QTest::mouseClick(f.BtnGravar, Qt::LeftButton);
    EXPECT_TRUE(atribuidas().isEmpty());
    // The filter is still on and the list is rebuilt after the save. The group now holds nothing,
    // so no row is left.
    EXPECT_EQ(f.lsvDetalhe->topLevelItemCount(), 0);

    QTest::mouseClick(f.ChbSomenteSelecionados, Qt::LeftButton);
    f.item(QStringLiteral("SANGRIA"))->setCheckState(0, Qt::Checked);
    f.item(QStringLiteral("FECHAR CAIXA"))->setCheckState(0, Qt::Checked);
    QTest::mouseClick(f.BtnGravar, Qt::LeftButton);
    EXPECT_EQ(atribuidas(),
              (QStringList{QStringLiteral("FECHAR CAIXA"), QStringLiteral("SANGRIA")}));
}

TEST_F(SubDetalhe, AHalfFailedSaveWritesNothing) {
    TfrmAtribuicaoTeste f;
    f.show();
    QTest::mouseClick(f.ChbSomenteSelecionados, Qt::LeftButton);
    // Delete one, insert two; the last insert fails.
    f.item(QStringLiteral("ABRIR CAIXA"))->setCheckState(0, Qt::Unchecked);
    f.item(QStringLiteral("SANGRIA"))->setCheckState(0, Qt::Checked);
    f.item(QStringLiteral("ESTORNO"))->setCheckState(0, Qt::Checked);
    // The answer is queued before the click because the error dialog opens while the click is
    // still being handled.
    dialogs->answer(mrOk, QStringLiteral("violação de chave"));
    QTest::mouseClick(f.BtnGravar, Qt::LeftButton);
    EXPECT_EQ(atribuidas(), QStringList{QStringLiteral("ABRIR CAIXA")});
    // Zero means that the failed save left no transaction open, which would otherwise swallow the
    // next one.
    EXPECT_EQ(conn().InTransaction(), 0);
    // The user's ticks are still there to correct and save again.
    EXPECT_EQ(f.item(QStringLiteral("SANGRIA"))->checkState(0), Qt::Checked);
    // With ESTORNO unticked, the remaining differences are one delete (ABRIR CAIXA) and one insert
    // (SANGRIA), so only SANGRIA is left in the database.
    f.item(QStringLiteral("ESTORNO"))->setCheckState(0, Qt::Unchecked);
    QTest::mouseClick(f.BtnGravar, Qt::LeftButton);
    EXPECT_EQ(atribuidas(), QStringList{QStringLiteral("SANGRIA")});
}

TEST_F(SubDetalhe, SavingReloadsTheUsersOwnRights) {
    const int u = criaUsuario(QStringLiteral("ANA"), QStringLiteral("ana"));
    associa(u, grupo);
    Local->idUsuario = u;
    Local->Nome = QStringLiteral("ANA");
    // The rights are loaded before the grant, so the user does not hold SANGRIA yet. The later
    // check can pass only if saving loads them again.
    Local->SelecionaOperacoes();
    QWidget principal;
    auto* menu = new QPushButton(&principal);
    menu->setObjectName(QStringLiteral("mniSangria"));
    // The Tag ties the button to operation 100000403. It starts disabled, so finding it enabled
    // shows that the refreshed rights reached the main window too.
    menu->setProperty("Tag", 100000403);
    menu->setEnabled(false);
    Local->JanelaPrincipal = &principal;
    TfrmAtribuicaoTeste f;
    f.show();
    QTest::mouseClick(f.ChbSomenteSelecionados, Qt::LeftButton);
    f.item(QStringLiteral("SANGRIA"))->setCheckState(0, Qt::Checked);
    QTest::mouseClick(f.BtnGravar, Qt::LeftButton);
    EXPECT_TRUE(Local->VerificaOperacao(QStringLiteral("100000403")));
    EXPECT_TRUE(menu->isEnabled());
    // The window is a local of this test, so the shared pointer must be reset before it is
    // destroyed.
    Local->JanelaPrincipal = nullptr;
}

TEST_F(SubDetalhe, MarkAllSortAndEmptyLists) {
    TfrmAtribuicaoTeste f;
    f.show();
    QTest::mouseClick(f.ChbSomenteSelecionados, Qt::LeftButton);
    QTest::mouseClick(f.ChbMarcaDesmarcaTodos, Qt::LeftButton); // now unticked: untick all
    for (int i = 0; i < f.lsvDetalhe->topLevelItemCount(); ++i)
        EXPECT_EQ(f.lsvDetalhe->topLevelItem(i)->checkState(0), Qt::Unchecked);
    f.item(QStringLiteral("SANGRIA"))->setText(0, QStringLiteral("sangria"));
    f.lsvDetalheColumnClick(0);
    EXPECT_EQ(f.nomes(), (QStringList{QStringLiteral("ABRIR CAIXA"), QStringLiteral("ESTORNO"),
                                      QStringLiteral("FECHAR CAIXA"), QStringLiteral("sangria")}));
    // The second click ticks all four rows, three of them unassigned, yet the database must still
    // show only ABRIR CAIXA.
    QTest::mouseClick(f.ChbMarcaDesmarcaTodos, Qt::LeftButton);
    for (int i = 0; i < f.lsvDetalhe->topLevelItemCount(); ++i)
        EXPECT_EQ(f.lsvDetalhe->topLevelItem(i)->checkState(0), Qt::Checked);
    // Nothing is written until Gravar.
    EXPECT_EQ(atribuidas(), QStringList{QStringLiteral("ABRIR CAIXA")});

    // With no groups there is nothing to select. Marking all and saving in the second form must
    // then cope with empty lists and insert no row.
    exec(QStringLiteral("DELETE FROM segOperacaoGrupo"));
    exec(QStringLiteral("DELETE FROM segGrupo"));
    TfrmAtribuicaoTeste vazio;
    vazio.show();
    EXPECT_EQ(vazio.LsvGrupo->topLevelItemCount(), 0);
    EXPECT_EQ(vazio.lsvDetalhe->topLevelItemCount(), 0);
    QTest::mouseClick(vazio.ChbMarcaDesmarcaTodos, Qt::LeftButton);
    QTest::mouseClick(vazio.BtnGravar, Qt::LeftButton);
    EXPECT_EQ(contaLinhas(QStringLiteral("segOperacaoGrupo")), 0);
}

// Esc is sent to the group list, not to the form, and must close the window although flBloqueiaESC
// is set.
TEST_F(SubDetalhe, EscClosesEvenWhenBlocked) {
    TfrmAtribuicaoTeste f;
    f.flBloqueiaESC = true;
    f.show();
    QTest::keyClick(f.LsvGrupo, Qt::Key_Escape);
    EXPECT_FALSE(f.isVisible());
}
