#pragma once
#include "core/BuscaPorTexto.h"
#include "core/ufrmSimples.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

// Finds a supplier note (XML or typed in) among the newest 50; the chosen
// note's id and access key are handed back in idNota and chNota.
class TfrmLocalizaNF : public TfrmSimples, public IBuscaPorTexto {
    Q_OBJECT
public:
    explicit TfrmLocalizaNF(QWidget* parent = nullptr);

    QComboBox* cmbLocalizar; // "Código da Nota" / "Emitente" / "Destinatário"
    QLineEdit* edtPesquisa;
    QPushButton* btnLocaliza;
    QTableWidget* grdNotas;

    int idNota = 0;
    QString chNota;

    void Montaqry();
    void Escolhe();

    QStringList OpcoesDeBusca() const override;
    bool BuscaComoTexto(int) const override { return true; }
    void Busca(int opcao, const QString& texto) override;
    int Encontrados() const override;

protected:
    void FormShow() override;
    void FormKeyDown(QKeyEvent* e) override;
};
