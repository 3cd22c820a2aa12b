#pragma once
#include "core/ufrmSimples.h"

#include <QPixmap>

class QListWidget;
class TLabelClicavel;

// Picks the picture of a lens type among those kept in the database.
class TfrmEscolherImagemLente : public TfrmSimples {
    Q_OBJECT
public:
    explicit TfrmEscolherImagemLente(QWidget* parent = nullptr);

    QListWidget* lsvImagens;
    TLabelClicavel* Image1;

    // The picture chosen when the form closed with OK (0: none).
    int idImagem() const { return m_idImagem; }
    QPixmap Imagem() const { return m_imagem; }

    // Closes with OK when a picture is selected, else says so.
    void Seleciona();

protected:
    void FormShow() override;

private:
    void MontaImagens();
    void lsvImagensSelectItem();
    int m_idImagem = 0;
    QPixmap m_imagem;
};
