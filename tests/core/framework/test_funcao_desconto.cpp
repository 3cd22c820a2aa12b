// Job functions and group discount limits, end to end.
#include "FrameworkTest.h"
#include "admin/AdminForms.h"
#include "core/FormRegistry.h"
#include "admin/ufrmCadFuncao.h"
#include "admin/ufrmLiberaDesconto.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <memory>

// Drives the job function and group discount forms through their widgets and checks the outcome
// both on screen and in the database. For the discount form, escolheNaLista picks a group,
// associar types a limit and clicks the button, linha reads the list back and prc reads the stored
// column directly. The reply to a message box has to be queued in dialogs before the click that
// raises it. Groups are created before the form is shown, so that its first load finds them.
class FuncaoDesconto : public FrameworkTest {
protected:
    // Gives an empty list when the group is not shown, so a whole-row comparison fails cleanly,
    // while indexing the result needs the group to be present.
    QStringList linha(TfrmLiberaDesconto& f, const QString& grupo) {
        for (int i = 0; i < f.lsvGrupos->topLevelItemCount(); ++i) {
            QTreeWidgetItem* it = f.lsvGrupos->topLevelItem(i);
            if (it->text(0) == grupo) return {it->text(0), it->text(1)};
        }
        return {};
    }
    // ADD_FAILURE records the problem without stopping the test, so after an unknown group the
    // steps that follow act on whatever was selected before.
    void escolheNaLista(TfrmLiberaDesconto& f, const QString& grupo) {
        for (int i = 0; i < f.lsvGrupos->topLevelItemCount(); ++i)
            if (f.lsvGrupos->topLevelItem(i)->text(0) == grupo) {
                f.lsvGrupos->setCurrentItem(f.lsvGrupos->topLevelItem(i));
                return;
            }
        ADD_FAILURE() << "no group " << grupo.toStdString();
    }
    // Works on the group the form currently shows, so a test selects one first. The flag chooses
    // both the message text to answer and the icon expected on the last message recorded.
    void associar(TfrmLiberaDesconto& f, const QString& valor, bool sucesso = true) {
        f.fedtDesc->setText(valor);
        dialogs->answer(mrOk,
                        sucesso ? QStringLiteral("Desconto atualizado com sucesso!")
                                : QStringLiteral("Erro ao atualizar desconto, tente novamente!"));
        QTest::mouseClick(f.btnAssociar, Qt::LeftButton);
        EXPECT_EQ(dialogs->messages.back().icon, sucesso ? MsgIcon::Information : MsgIcon::Error);
    }
    // Returned as a QVariant because a null limit has to be told apart from a stored 0.
    QVariant prc(int idGrupo) {
        return scalar(QStringLiteral("SELECT prcDesconto FROM segGrupo WHERE idGrupo = :g"),
                      {{QStringLiteral("g"), idGrupo}});
    }
};

TEST_F(FuncaoDesconto, BothFormsAreRegistered) {
    registerAdminForms();
    for (const char* nome : {"TfrmCadFuncao", "TfrmLiberaDesconto"}) {
        // The caller owns the widget that create returns, hence the unique_ptr.
        std::unique_ptr<QWidget> w(FormRegistry::instance().create(QLatin1String(nome)));
        ASSERT_NE(w, nullptr) << nome;
        EXPECT_EQ(QString::fromLatin1(w->metaObject()->className()), QLatin1String(nome));
    }
}

TEST_F(FuncaoDesconto, FunctionFormLayout) {
    TfrmCadFuncao f;
    f.show();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Cadastro de Função"));
    // Asserted rather than expected because the next line reads item 0.
    ASSERT_EQ(f.cmbLocalizaPor->count(), 1);
    EXPECT_EQ(f.cmbLocalizaPor->itemText(0), QStringLiteral("Função"));
    EXPECT_EQ(f.rgTipoComissao->title(), QStringLiteral("Tipo de Comissionamento"));
    EXPECT_EQ(f.rgTipoComissaoItens->checkedId(), 0);
    EXPECT_EQ(f.TagInclui() + f.TagAltera() + f.TagExclui() + f.Tag(), 0);
}

TEST_F(FuncaoDesconto, AFunctionHeldByUsersIsNotDeleted) {
    const int id = scalar(QStringLiteral("INSERT INTO tbgFuncao (nmFuncao) VALUES ('VENDEDOR') "
                                         "RETURNING idFuncao"))
                           .toInt();
    const int u = criaUsuario(QStringLiteral("ANA"), QStringLiteral("ana"));
    // The user row now refers to the function, which is what makes the delete fail.
    exec(QStringLiteral("UPDATE segUsuario SET idFuncao = :f WHERE idPessoa = :u"),
         {{QStringLiteral("f"), id}, {QStringLiteral("u"), u}});
    TfrmCadFuncao f;
    f.show();
    // Two boxes follow one click: the confirmation is answered yes, then the failure message is
    // acknowledged. The function is the only one in the table, so no row is selected first.
    dialogs->answer(mrYes, QStringLiteral("Deseja realmente excluir este cadastro?"));
    dialogs->answer(mrOk, QStringLiteral("Tentativa de Excluir falhou!"));
    QTest::mouseClick(f.tbtExclui, Qt::LeftButton);
    EXPECT_EQ(contaLinhas(QStringLiteral("tbgFuncao")), 1);
}

TEST_F(FuncaoDesconto, LimitsAreStoredWithTwoDecimalsAndZeroAsNull) {
    const int caixa = criaGrupo(QStringLiteral("CAIXA"));
    const int gerente = criaGrupo(QStringLiteral("GERENTE"));
    // Written straight to the table, so the first load shows a limit that the form did not save
    // itself.
    exec(QStringLiteral("UPDATE segGrupo SET prcDesconto = 5 WHERE idGrupo = :g"),
         {{QStringLiteral("g"), gerente}});
    TfrmLiberaDesconto f;
    f.show();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Desconto por Grupo"));
    EXPECT_EQ(linha(f, QStringLiteral("CAIXA")),
              (QStringList{QStringLiteral("CAIXA"), QStringLiteral("N/D")}));
    EXPECT_EQ(linha(f, QStringLiteral("GERENTE")),
              (QStringList{QStringLiteral("GERENTE"), QStringLiteral("5,00 %")}));
    EXPECT_EQ(f.cmbGrupo->currentText(), QStringLiteral("CAIXA"));

    // Choosing a group in the list shows it in the combo and its limit in the edit.
    escolheNaLista(f, QStringLiteral("GERENTE"));
    EXPECT_EQ(f.cmbGrupo->currentText(), QStringLiteral("GERENTE"));
    EXPECT_DOUBLE_EQ(f.Valor(), 5.0);

    // The decimal comma is read as typed: 12,5 is stored as 12.5 and listed with two decimals as
    // 12,50 %.
    associar(f, QStringLiteral("12,5"));
    EXPECT_DOUBLE_EQ(prc(gerente).toDouble(), 12.5);
    EXPECT_EQ(linha(f, QStringLiteral("GERENTE"))[1], QStringLiteral("12,50 %"));
    // The saved group is shown again.
    EXPECT_EQ(f.cmbGrupo->currentText(), QStringLiteral("GERENTE"));
    EXPECT_DOUBLE_EQ(f.Valor(), 12.5);

    // A third decimal is rounded, not cut: 12,345 becomes 12.35, where truncation would give
    // 12.34. GERENTE is still the group shown, so it needs no new selection.
    associar(f, QStringLiteral("12,345"));
    EXPECT_DOUBLE_EQ(prc(gerente).toDouble(), 12.35);

    // Zero means no limit: the column becomes null and the list shows N/D, as for a group that had
    // none.
    associar(f, QStringLiteral("0"));
    EXPECT_TRUE(prc(gerente).isNull());
    EXPECT_EQ(linha(f, QStringLiteral("GERENTE"))[1], QStringLiteral("N/D"));

    escolheNaLista(f, QStringLiteral("CAIXA"));
    // Values outside 0 to 100 are stored as typed, so -3 and 150 reach the column unchanged.
    associar(f, QStringLiteral("-3"));
    EXPECT_DOUBLE_EQ(prc(caixa).toDouble(), -3.0);
    associar(f, QStringLiteral("150"));
    EXPECT_DOUBLE_EQ(prc(caixa).toDouble(), 150.0);
}

TEST_F(FuncaoDesconto, AGroupGoneMeanwhileReportsTheFailureAndReloads) {
    criaGrupo(QStringLiteral("CAIXA"));
    const int gerente = criaGrupo(QStringLiteral("GERENTE"));
    TfrmLiberaDesconto f;
    f.show();
    escolheNaLista(f, QStringLiteral("GERENTE"));
    // The group goes away behind the form, which still lists it and has it selected when the
    // button is clicked.
    exec(QStringLiteral("DELETE FROM segGrupo WHERE idGrupo = :g"),
         {{QStringLiteral("g"), gerente}});
    associar(f, QStringLiteral("10"), false);
    // The reload drops the deleted group, leaving one row of two, and the selection falls back to
    // CAIXA in both the combo and the list.
    EXPECT_EQ(f.lsvGrupos->topLevelItemCount(), 1);
    EXPECT_EQ(f.cmbGrupo->currentText(), QStringLiteral("CAIXA"));
    ASSERT_NE(f.lsvGrupos->currentItem(), nullptr);
    EXPECT_EQ(f.lsvGrupos->currentItem()->text(0), QStringLiteral("CAIXA"));
}
