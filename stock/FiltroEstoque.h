#pragma once
// What the stock reports add to the report filter panel: their lists, the
// product list filled by code or reference, the reference date, and the
// average-cost arithmetic they all print.
#include "core/FiltroRelatorio.h"
#include "platform/db/Currency.h"

#include <QDate>
#include <QGroupBox>
#include <optional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace filtroestoque {

// The stock reports' layouts built into the program (used when the report
// folder lacks one).
void IniciaModelos();

// The value of the quantity at its average unit cost: Valor / Quantidade
// rounded to the cent (halves away from zero); 0 when the quantity is 0.
Currency CustoMedio(Currency Valor, qint64 Quantidade);
// Parte as a percentage of Total, rounded to 2 decimals; 0 when Total is 0.
double Percentual(Currency Parte, Currency Total);

QString SqlGrupos();
QString SqlMarcas();
QString SqlFabricantes();
// Movement types offered (the deactivated ones and those of Excluir left out).
QString SqlTiposMovimento(const QList<int>& Excluir = {});

// The stock reports take the user's assigned stores; most of them only the
// physical shops (store type 1), captioned with their formatted CNPJ.
void ConfiguraLojas(TFiltroRelatorio& filtro, bool SoLojasFisicas, bool ComCNPJ);

} // namespace filtroestoque

// The product list of a stock report: products added one by one by code or
// reference; the report takes every product of the list.
class TListaProdutosFiltro : public QGroupBox {
    Q_OBJECT
public:
    // Colunas: the captions of the code, reference and description columns.
    // MensagemSemSelecao: what Del says with no line selected.
    TListaProdutosFiltro(const QString& Titulo, const QStringList& Colunas,
                         const QString& MensagemSemSelecao, bool ComBotaoAdicionar,
                         QWidget* parent = nullptr);

    QComboBox* cmbFiltrarPor;   // "Código" (default) or "Referência"
    QLineEdit* edtBuscaProduto; // "Buscar Produto:"
    QPushButton* btnAdicionar = nullptr;
    QTreeWidget* lsvProdutos;

    // Enter in the edit (and "Adicionar"): the search with its messages.
    void Busca();
    // A line whose trimmed code equals the trimmed text.
    bool ProdutoAdicionado(const QString& codigo) const;
    // The first product whose code (or reference) equals the text, appended;
    // false when there is none.
    bool BuscaProduto(const QString& codigo);
    // Del on the list.
    void Remove();
    QList<int> Ids() const;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    QString m_semSelecao;
};

// "Data de Referência": a tick box that enables a masked date edit.
class TDataReferencia : public QWidget {
    Q_OBJECT
public:
    // EsvaziaAoDesmarcar: unticking also empties the edit.
    TDataReferencia(const QDate& Inicial, bool EsvaziaAoDesmarcar, QWidget* parent = nullptr);

    QCheckBox* chkDataReferencia;
    QLineEdit* edtDataReferencia;

    // True when there is nothing wrong: Data holds the date when ticked and
    // nothing when not. A ticked box with no valid date shows "Verifique a
    // Data de Referência Informada!" with the error icon, focus on the edit.
    bool Le(std::optional<QDate>& Data) const;
    // "DATA DE REFERÊNCIA: dd/mm/yyyy" or "DATA DE REFERÊNCIA: Todo o Período".
    static QString Texto(const std::optional<QDate>& Data);

private:
    bool m_esvazia;
};
