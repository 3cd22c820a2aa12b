#pragma once
#include "core/ufrmCad_SP.h"

#include <QByteArray>

class QLineEdit;
class TLabelClicavel;

// The pictures of the lens types (PNG) that the lens orders show.
class TfrmCadImagemTipoLente : public TfrmCad_SP {
    Q_OBJECT
public:
    explicit TfrmCadImagemTipoLente(QWidget* parent = nullptr);

    QLineEdit* edtDescricao;   // "Descrição Tipo Lente"
    TLabelClicavel* imgImagem; // "Imagem"
    QByteArray MSImage;        // the current record's picture, PNG; empty when none

    void MontaQry(bool PreencherCampos) override;
    void SetVisible() override;
    void SetInsert() override;
    void SetDelete() override;
    void SetKey() override;
    void SetFields() override;
    void Foco() override;
    bool ValidaGravacao() override;
    void tbtIncluiClick() override;

    void imgImagemClick();
    // Loads a picture file into the record; false (after "ERRO: ...") when it is no usable PNG.
    bool CarregaImagem(const QString& arquivo);

private:
    void MostraImagem();
};
