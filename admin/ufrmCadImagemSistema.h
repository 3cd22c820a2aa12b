#pragma once
#include "core/ufrmSimples.h"
#include "platform/db/StoredProc.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// "Imagem do Sistema": the login picture, the main window's background and
// the colour of the login texts for a period.
class TfrmCadImagemSistema : public TfrmSimples {
    Q_OBJECT
public:
    explicit TfrmCadImagemSistema(QWidget* parent = nullptr);

    QLineEdit* edtlogin;
    QLineEdit* edtPrincipal;
    QLineEdit* edtDe;
    QLineEdit* edtAte;
    QCheckBox* chkBlacl;
    QPushButton* btnSalvar;
    QAction* btnEdtLogin;
    QAction* btnEdtPrincipal;
    // The pictures chosen (hidden on the form).
    QPixmap imgLogin;
    QPixmap imgPrincipal;
    db::StoredProc SPI;

    // Loads a chosen file into the edit and its picture.
    void CarregaImagem(const QString& arquivo, QLineEdit* edt, QPixmap& img);
    void btnSalvarClick();
    void GravaImagens();

protected:
    void FormShow() override;

private:
    void escolhe(QLineEdit* edt, QPixmap& img, const QString& titulo);
};
