// The generic search dialog.
#include "FrameworkTest.h"
#include "core/ufrmLocaliza.h"
#include "platform/ui/DBGrid.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Tests the generic search dialog through a small subclass that looks up job functions by name or
// by code. The constructor declares the searchable fields, MontaQry builds the statement around
// the condition the base class supplies, and SetFields copies the current row's key to ChaveID,
// which the caller reads once the dialog has closed with mrOk.
class TfrmLocalizaTeste : public TfrmLocaliza {
public:
    explicit TfrmLocalizaTeste(QWidget* parent = nullptr) : TfrmLocaliza(parent) {
        setObjectName(QStringLiteral("frmLocalizaTeste"));
        Localiza.Adiciona(QStringLiteral("Nome"), QStringLiteral("F.nmFuncao"));
        Localiza.Adiciona(QStringLiteral("Código"), QStringLiteral("F.idFuncao"),
                          TipoLocaliza::Numero);
    }
    void MontaQry() override {
        // Clears what an earlier search left, since the statement is built anew with its own
        // condition.
        QRY->Parameters.Clear();
        QRY->SQL.setText(
                QStringLiteral("SELECT F.idFuncao, F.nmFuncao FROM tbgFuncao F WHERE 1 = 1 ") +
                CondicaoLocaliza() + QStringLiteral(" ORDER BY F.nmFuncao"));
    }
    void SetFields() override {
        ChaveID = QRY->FieldByName(QStringLiteral("idFuncao")).AsInteger();
    }
};

} // namespace

class Localiza : public FrameworkTest {};

TEST_F(Localiza, FindsAndSelects) {
    exec(QStringLiteral("INSERT INTO tbgFuncao (nmFuncao) VALUES ('CAIXA')"));
    const int id = scalar(QStringLiteral("INSERT INTO tbgFuncao (nmFuncao) VALUES ('Gerente de "
                                         "Loja') RETURNING idFuncao"))
                           .toInt();
    TfrmLocalizaTeste f;
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Localizar "));
    // Registered before ShowModal, which runs this function in place of a user; the value it
    // returns is the dialog's result.
    dialogs->onModal(QStringLiteral("frmLocalizaTeste"), [&](QDialog& d) {
        d.show();
        EXPECT_EQ(f.QRY->RecordCount(), 2);
        // The match ignores case and accents: GERÊNTE finds Gerente de Loja and leaves one row of
        // two.
        f.edtBuscarPor->setText(QStringLiteral("GERÊNTE"));
        QTest::keyClick(f.edtBuscarPor, Qt::Key_Return);
        EXPECT_EQ(f.QRY->RecordCount(), 1);
        QTest::mouseClick(f.btnSelecionar, Qt::LeftButton);
        return d.result();
    });
    EXPECT_EQ(Local->ShowModal(f), mrOk);
    EXPECT_EQ(f.ChaveID, id);
}

TEST_F(Localiza, BlankFilterDoesNotSearchAndNothingFoundSaysSo) {
    exec(QStringLiteral("INSERT INTO tbgFuncao (nmFuncao) VALUES ('CAIXA')"));
    TfrmLocalizaTeste f;
    f.show();
    // Blanks alone count as no filter, so the row already listed stays and no message appears.
    f.edtBuscarPor->setText(QStringLiteral("   "));
    QTest::mouseClick(f.btnBuscar, Qt::LeftButton);
    EXPECT_EQ(f.QRY->RecordCount(), 1);
    EXPECT_TRUE(dialogs->messages.empty());

    f.cmbLocalizaPor->setCurrentIndex(1);
    // Index 1 is the numeric field. The quote and the OR must not widen the search: the result is
    // 0 rows, not the one in the table.
    f.edtBuscarPor->setText(QStringLiteral("abc' OR 1=1 --"));
    dialogs->answer(mrOk, QStringLiteral("Nenhum resultado encotrado!"));
    QTest::mouseClick(f.btnBuscar, Qt::LeftButton);
    EXPECT_EQ(f.QRY->RecordCount(), 0);
    // Selecionar on an empty result keeps the dialog open.
    QTest::mouseClick(f.btnSelecionar, Qt::LeftButton);
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(f.result(), mrNone);
}
