#pragma once
#include "core/ufrmCad_SP.h"

class QLineEdit;

// A lookup of warranty requests that is only a description (kinds of damage,
// spectacle parts): one upper-case description, searched by its text.
class TfrmCadDescricaoGarantia : public TfrmCad_SP {
    Q_OBJECT
public:
    // The table, its key and description columns, and the suffix of its
    // procedures (SPI/SPU/SPD + suffix, parameters "@" + the column names).
    struct Tabela {
        QString nome;
        QString chave;
        QString descricao;
        QString procedimentos;
    };
    TfrmCadDescricaoGarantia(const Tabela& tabela, QWidget* parent = nullptr);

    QLineEdit* EdtDescricao;

    void MontaQry(bool PreencherCampos) override;
    void SetVisible() override;
    void SetInsert() override;
    void SetUpdate() override;
    void SetDelete() override;
    void SetKey() override;
    void SetFields() override;
    void Foco() override;

private:
    Tabela m_tabela;
    QString parametro(const QString& coluna) const { return QLatin1Char('@') + coluna; }
};
