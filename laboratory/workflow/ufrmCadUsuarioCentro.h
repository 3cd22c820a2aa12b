#pragma once
#include "core/ufrmCad_SubDetalhe.h"

// The users of each responsibility centre: they hold the centre's laboratory
// operations. Only the changed ticks are written.
class TfrmCadUsuarioCentro : public TfrmCad_SubDetalhe {
    Q_OBJECT
public:
    explicit TfrmCadUsuarioCentro(QWidget* parent = nullptr);

    void MontaGrupos() override;
    void MontaSubDetalhes(bool SomenteSelecionadas) override;
    void SetInsert() override;
    void SetDelete() override;

protected:
    void FormClose(QCloseEvent* e) override;
};
