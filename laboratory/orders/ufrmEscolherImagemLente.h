#pragma once
#include "core/ufrmSimples.h"

#include <QPixmap>

class QLabel;
class QListWidget;
class QPushButton;
class TLabelClicavel;

// Picks the picture of a lens type among those kept in the database. It says
// how to pick one, and when there is none, where pictures are registered, with
// a button that registers one over it (the order under it keeps what was typed).
class TfrmEscolherImagemLente : public TfrmSimples {
    Q_OBJECT
public:
    explicit TfrmEscolherImagemLente(QWidget* parent = nullptr);

    QListWidget* lsvImagens;
    TLabelClicavel* Image1;
    QLabel* lblAviso;
    QPushButton* btnSelecionar;
    QPushButton* btnCadastrar;

    // The picture chosen when the form closed with OK (0: none).
    int idImagem() const { return m_idImagem; }
    QPixmap Imagem() const { return m_imagem; }

    // Closes with OK when a picture is selected, else says so.
    void Seleciona();
    // Opens the pictures' registration over the chooser, then lists them again.
    void btnCadastrarClick();

protected:
    void FormShow() override;

private:
    void MontaImagens();
    void lsvImagensSelectItem();
    int m_idImagem = 0;
    QPixmap m_imagem;
};
