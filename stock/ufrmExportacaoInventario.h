#pragma once
#include "SpedInventario.h"
#include "core/ufrmCad_SPMestreDetalhe.h"

class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;
class QTreeWidget;

// The fiscal inventory: a snapshot of the accounting stock of chosen stores
// and product groups at a date, valued at weighted average cost and signed by
// an accountant; from a stored one, one SPED inventory file per store.
class TfrmExportacaoInventario : public TfrmCad_SPMestreDetalhe {
    Q_OBJECT
public:
    explicit TfrmExportacaoInventario(QWidget* parent = nullptr);

    static constexpr int ParametroLojasExcluidas = 770;

    QLineEdit* edtNomeContador; // "Nome do Contabilista:"
    QToolButton* btnContador;
    QToolButton* btnLimpaContador;
    QLineEdit* edtCPF;
    QLineEdit* edtLogradouro;
    QLineEdit* edtNumero;
    QLineEdit* edtBairro;
    QLineEdit* edtCidade;
    QLineEdit* edtUF;
    QLineEdit* edtComplemento;
    QLineEdit* edtCRC;        // "CRC:"
    QLineEdit* edtCNPJ;       // "CNPJ escritório:"
    QDateEdit* dtpInventario; // "Data Inventário:"
    QPlainTextEdit* mmoObservacao;
    QWidget* tbsLojas;
    QTreeWidget* lsvLojas;         // "Lojas da Exportação"
    QTreeWidget* lsvGrupos;        // "Grupos de produtos:"
    QToolButton* tbtBaixarArquivo; // "Baixar Arq."

    int idPessoa = 0;

    void MontaQry(bool PreencherCampos) override;
    void RetornaDados() override;
    void SetVisible() override;
    void SetInsert() override;
    void SetDelete() override;
    void SetKey() override;
    void SetFields() override;
    void Foco() override;
    bool ValidaGravacao() override;
    bool GravaDetalhes() override;
    void tbtIncluiClick() override;
    void tbtAlteraClick() override;
    void tbtGravaClick() override;

    void MontaContador(int id);
    void LimpaContador();
    void btnContadorClick();
    void MontaLojasInventario(bool gravado);
    void MontaGruposInventario(bool gravado);
    // The stores the inventory never offers (a setting; 1 and 14 unless changed).
    static QList<int> LojasExcluidas();
    // The data of one store's file, read from the stored inventory.
    sped::Inventario DadosSped(int idInventario, int idLoja);
    // Writes one store's file; false when the export must stop.
    bool GeraArquivoSped(int idLoja, int n);
    void tbtBaixarArquivoClick();

private:
    int m_idInventarioSped = 0;
    bool m_validado = false;
};
