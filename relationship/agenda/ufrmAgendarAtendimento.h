#pragma once
#include "core/ufrmSimples.h"
#include "platform/db/Currency.h"

#include <QDate>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TDecimalEdt;
namespace db {
class Query;
}

// A new or altered service day: date, goal, store, unit and observation. The
// caller may preset idLoja, idUnidade and the fields, and reads them back on mrOk.
class TfrmAgendarAtendimento : public TfrmSimples {
    Q_OBJECT
public:
    explicit TfrmAgendarAtendimento(QWidget* parent = nullptr);

    int idLoja = 0;
    int idUnidade = 0;

    QLineEdit* dtInicio;
    TDecimalEdt* edtMeta;
    QComboBox* cmbLoja;
    QComboBox* cmbUnidade;
    QPlainTextEdit* edtObservacao;
    QPushButton* btnGravar;

    // What the dialog was confirmed with.
    QDate Data() const;
    Currency Meta() const;
    QString Observacao() const;
    int Loja() const;
    int Unidade() const;

    void btnGravarClick();

    // A day belongs to an attendance place (a unit of a store) registered in
    // "Postos de Atendimento".
    static inline const QString CadastroPostos = QStringLiteral("TfrmCadUnidade");
    // Whether any store of the user has an attendance place.
    static bool HaPostoNasLojas(int idUsuario);

protected:
    void FormShow() override;

private:
    void MontaLoja();
    void MontaUnidade();
    db::Query* qry;
};
