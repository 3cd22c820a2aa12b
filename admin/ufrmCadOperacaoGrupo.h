#pragma once
#include "core/ufrmCad_SubDetalhe.h"

// The operations each permission group grants. Gravar rewrites the group's
// operations as the ticks of the list: all of it or nothing.
class TfrmCadOperacaoGrupo : public TfrmCad_SubDetalhe {
    Q_OBJECT
public:
    explicit TfrmCadOperacaoGrupo(QWidget* parent = nullptr);

    void MontaGrupos() override;
    void MontaSubDetalhes(bool SomenteSelecionadas) override;
    void SetInsert() override;
    void SetDelete() override;
    void BtnGravarClick() override;
};
