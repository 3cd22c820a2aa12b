#pragma once
// What the two fiscal monitors share (the manager route's and the eNotas
// gateway's): the store of the search, chosen only among the user's stores;
// the kind box, sale and date filters; the list of one store's documents
// with its status icons, counters and total; the listing and the extract
// reports; and the removal of a coupon whose emission failed. Each monitor
// adds the actions of its own route (DANFE, XML files, number-range void).
#include "core/ufrmSimples.h"
#include "platform/db/Currency.h"
#include "platform/db/Query.h"

#include <QDate>
#include <QIcon>
#include <QString>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TCampoPeriodo;
struct TPeriodo;
class TIntegerEdt;
namespace report {
class Report;
}

namespace monitor {

// The kinds a monitor lists, in the order of the manager's kind box.
enum class Tipo { Cupom, NFCe, NFeSaida, NFeEntrada };

// Which route's documents: the gateway's carry a gateway id (dsIDNota), the
// manager's do not.
enum class Rota { Manager, ENotas };

// The store of a search. Its password at the fiscal manager is never kept
// here: a call that needs it reads it from the database when it runs.
struct LojaMonitor {
    int idLoja = 0;
    int cdLoja = 0;
    QString nmLoja;
    QString nmGrupo;
    QString CNPJLoja;
    QString dsIdEmpresaENotas;
};

// The store of that code when it is one of the logged-in user's stores
// (segUsuarioLoja); nothing otherwise.
std::optional<LojaMonitor> LojaDoUsuario(int cdLoja);

// "R$ 1.234,50".
QString Dinheiro(Currency v);
// A counter label keeps its text up to the colon and shows the count:
// "Autorizados: 12" followed by two blanks.
void EscreveContador(QLabel* l, int n);
// The period of a monitor's date filter: the pickers "dedtIni" and "dedtFim"
// ("dd/MM/yyyy", no labels), enabled while `filtro` is ticked.
TCampoPeriodo* NovoPeriodo(QWidget* pai, QCheckBox* filtro);
// The pickers enabled as the filter is ticked (again after the permission
// pass, which enables every control without a code).
void SegueFiltro(TCampoPeriodo* periodo, const QCheckBox* filtro);
// Shows the period's default: the first of the month to today.
void PeriodoPadrao(TCampoPeriodo* periodo);

// Shows the user's store of that code in the code and name boxes; with none,
// the name is cleared, the user told and the code box focused.
std::optional<LojaMonitor> MostraLoja(int cdLoja, TIntegerEdt* codigo, QLineEdit* nome);
// The code of the store picked on the store form opened beside `form`;
// nothing when it was closed without a pick.
std::optional<int> EscolheLoja(QWidget* form);

// Links the built-in report layouts of the monitors.
void IniciaModelos();

// The status icon of a row, kept on the row for the counters and the tests.
enum class Icone { Autorizado, Cancelado, Pendente, Inutilizado, Rejeitado, Neutro };
QIcon IconeStatus(Icone i);

// Where a list row keeps what its cells do not show.
namespace Papel {
inline constexpr int Id = Qt::UserRole;          // column 0: the document's row key
inline constexpr int Status = Qt::UserRole + 1;  // column 0: event type or situation
inline constexpr int Icone = Qt::UserRole + 2;   // column 0: monitor::Icone
inline constexpr int IdNota = Qt::UserRole + 3;  // column 0: gateway id
inline constexpr int Manual = Qt::UserRole + 4;  // column 0: received note typed by hand
inline constexpr int Anexo = Qt::UserRole + 5;   // column 0: received note has its XML
inline constexpr int Contabiliza = Qt::UserRole; // "Chave": counts in the total
inline constexpr int Valor = Qt::UserRole;       // "Valor ": the amount (Currency raw)
} // namespace Papel

// The columns of the list.
enum Coluna {
    cStatus,
    cDataEvento,
    cCodigo,
    cChave,
    cCFOP,
    cValor,
    cEmitente,
    cDestinatario,
    cDataEmissao,
    cUsuario,
    cIdNota
};

// The period text of the listing: one date, "first a last" (upper case), or
// "- TODO O PERÍODO -" when the date filter is off.
QString TextoPeriodo(bool filtro, const TPeriodo& periodo);

class TfrmMonitorFiscalBase : public TfrmSimples {
    Q_OBJECT
public:
    TfrmMonitorFiscalBase(Rota rota, const QStringList& tipos, QWidget* parent = nullptr);
    ~TfrmMonitorFiscalBase() override;

    // Filter bar.
    QComboBox* cmbDocFiscal;
    TIntegerEdt* iedtCdLoja;
    QToolButton* SpeedButton3;
    QLineEdit* edtLoja;
    QCheckBox* chkVenda;
    TIntegerEdt* iedtVenda;
    QCheckBox* chkFiltroData;
    TCampoPeriodo* Periodo;
    QDateEdit* dedtIni; // Periodo's pickers
    QDateEdit* dedtFim;
    QPushButton* Button1;
    // Toolbar.
    QToolBar* ToolBar1;
    QToolButton* tbDanfe;
    QToolButton* ToolButton2;
    QToolButton* ToolButton3;
    QToolButton* ToolButton5;
    QToolButton* tbtExtrato;
    // List and footer.
    QTreeWidget* lsvRegistros;
    QLabel* lblTotal;
    QLabel* lblAutorizados;
    QLabel* lblCancelados;
    QLabel* lblPendentes;
    QLabel* lblInutilizadas;
    QLabel* lblRejeitadas;
    QLabel* lblComXML;
    QLabel* lblSemXML;

    // The search result the list and the reports show.
    db::Query* qry;

    std::optional<LojaMonitor> Loja;
    QString docTipo;
    bool flCupomFiscal = true;
    bool flNotaFiscalConsumidor = false;
    bool flNotaFiscal = false;
    int qtA = 0, qtC = 0, qtP = 0, qtI = 0, qtR = 0, qtNFComXML = 0, qtNFSemXML = 0;

    Tipo TipoAtual() const;
    // Loads the user's store of that code (Enter in a code, or a pick).
    void MontaLoja(int cdLoja);
    // "Buscar".
    void Buscar();
    // The sum of the counted rows' amounts.
    Currency Total() const;
    // The selected rows, in list order.
    QList<QTreeWidgetItem*> Selecionados() const;

    // The listing and the extract, loaded with their variables (for the
    // preview and the tests).
    void PreparaRelatorio(report::Report& rep);
    void PreparaExtrato(report::Report& rep);

    void cmbDocFiscalChange();
    void ToolButton3Click();
    void tbtExtratoClick();
    void ToolButton5Click();
    void SpeedButton3Click();

protected:
    void FormShow() override;
    virtual void tbDanfeClick() = 0;
    virtual void ToolButton2Click() = 0;
    // What a kind change does beyond the shared part.
    virtual void TipoMudou() {}

    Rota m_rota;

private:
    void montaRegistros();
    void adicionaLinha();
    void mostraContadores();
    void mostraTotal();
    void limpaLista();
    int m_tipoAnterior = 0;
};

} // namespace monitor
