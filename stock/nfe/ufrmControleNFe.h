#pragma once
#include "ImportacaoNFe.h"
#include "core/ufrmSimples.h"

#include <QStringList>

class QCheckBox;
class QLineEdit;
class QMenu;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

// The supplier notes entered from their XML: import (signature checked), the
// product association, the dispatch authorisation, the DANFE, the history.
// The screen reads a note's file once into a checked note value, shows it,
// asks, and hands the value to the supplier-note service that writes.
class TfrmControleNFe : public TfrmSimples {
    Q_OBJECT
public:
    explicit TfrmControleNFe(QWidget* parent = nullptr);

    // The operation that authorises (or withdraws) a note's dispatch to its shop.
    static constexpr int OpAutorizarEnvio = 100000760;
    // The operation that lets a note in whose signer's chain could not be
    // checked (no trust store configured).
    static constexpr int OpImportarSemCadeia = 100000791;
    // The portal folder of the supplier notes' XML.
    static inline const QString PastaPortal = QStringLiteral("/ArquivosAnexados/Dexmora");

    QString Arquivo; // local copy of the selected note's XML (CarregarXML)
    NFeXml Nota;     // the note last loaded, read and checked once

    QToolButton* tbtImportar;
    QToolButton* tbtDanfe;
    QToolButton* tbtProdutos;
    QToolButton* tbtAutorizar;
    QToolButton* tbtDesautorizar;
    QToolButton* tbtHistorico;
    QToolButton* tbtExcluir;
    QLineEdit* edtBusca;
    QToolButton* btnBusca;
    QCheckBox* chkConfirmadas;
    QTreeWidget* lsvNotas;
    QMenu* pmnNotas;

    // Columns of lsvNotas.
    enum Coluna {
        colOculta,
        colNota,
        colSerie,
        colCNPJ,
        colFornecedor,
        colEmissao,
        colLoja,
        colValidado,
        colAutoriza,
        colHistorico
    };

    void MontaNota(int Nota);
    void CarregarXML();
    QStringList VerificaMovimentoNota(int idNota);

    void ImportarXML();
    void Danfe();
    void Produtos();
    void AutorizaEnvio();
    void Historico();
    void Excluir();
    void Busca();

    // The local copy of a note's XML: the Temp folder + key + ".xml"; raises
    // for a key that is not a valid 44-digit access key.
    QString CaminhoLocal(const QString& chNota) const;

protected:
    void FormShow() override;
    // Enter on the list opens the products, Delete deletes the note.
    void FormKeyDown(QKeyEvent* e) override;

private:
    // The selected row, or nullptr after "Nenhum registro selecionado!".
    QTreeWidgetItem* Selecionado();
    // Asks to go on with a note whose chain was not checked; false to stop.
    bool ConfirmaCadeiaNaoVerificada();
    static notafornecedor::Agente Agente();
    static QString Chave(const QTreeWidgetItem* i, const char* nome);
};
