#pragma once
// The filter panel the report forms share. A report form declares its lists
// (regions, stores, units, functions, sellers and lists of its own) and its
// period; the panel fills them, chains them, reads what is ticked and turns it
// into SQL conditions, and runs the preview and the common Excel heading. The
// form keeps only its own query, layout and sheet.
//
// Values never reach the SQL text: id lists are written from integers only,
// the user's id and the period are bound parameters.
#include "platform/db/Query.h"
#include "platform/excel/Workbook.h"
#include "platform/report/Columns.h"
#include "platform/report/DataSource.h"

#include <QDate>
#include <QGroupBox>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QTreeWidget;
class QWidget;
namespace report {
class Report;
}

// What is ticked in one list.
struct TSelecaoFiltro {
    QList<int> Ids;     // ticked ids, in list order
    QStringList Textos; // their captions
    bool Todos = true;  // every item ticked, or none: the all-flag "1"

    bool Vazia() const { return Ids.isEmpty(); }
    // "3, 7, 12"; empty when nothing is ticked.
    QString IdLista() const;
    // The form's "all" label when Todos, else the captions joined by ", ".
    QString Legenda(const QString& RotuloTodos) const;
    // The all-flag as the layouts and headings read it: "1" or "2".
    QString FlagTodos() const { return Todos ? QStringLiteral("1") : QStringLiteral("2"); }
};

TSelecaoFiltro SelecaoCheckList(const QListWidget* clb);
TSelecaoFiltro SelecaoListView(const QTreeWidget* lsv);
// A combo box at its first item (id 0) or with nothing chosen selects nothing.
TSelecaoFiltro SelecaoCombo(const QComboBox* cmb);
// Every id a list holds, ticked or not (the generic item 0 left out).
QList<int> ChavesLista(const QListWidget* clb);
QList<int> ChavesCombo(const QComboBox* cmb);

// Where a form takes its stores from; fixed per form.
enum class TFonteLojas {
    Visiveis,   // the stores the user may see in reports (vwLojaVisibilidade)
    Atribuidas, // the user's assigned stores (segUsuarioLoja)
    Todas       // every store of the chain
};

// One check list of the panel: a titled box holding the list and its
// "Marca / Desmarca Todos" box.
class TListaFiltro : public QGroupBox {
    Q_OBJECT
public:
    // Nome names the controls: "clb" + Nome and "chk" + Nome.
    TListaFiltro(const QString& Titulo, const QString& Nome, QWidget* parent = nullptr);

    QListWidget* clb;
    QCheckBox* chkTodos;

    // How the list is filled: the query's SQL and values, its key and caption
    // columns, and the generic first item (id 0) when not empty.
    std::function<void(db::Query&)> Consulta;
    QString CampoChave = QStringLiteral("id");
    QString CampoTexto = QStringLiteral("nome");
    QString ItemGenerico;
    // The generic item starts ticked (reports whose default covers the rows
    // recorded without a unit).
    bool ItemGenericoMarcado = false;
    // The "all" box also reloads the lists below this one (most lists leave
    // them as they are: only a click on a single item reloads them).
    bool RecarregaComTodos = false;
    // Every item starts ticked (and the "all" box with them) at each fill.
    bool ComecaMarcada = false;

    // Rebuilds the list from its query; every item starts unticked.
    void Monta();
    TSelecaoFiltro Selecao() const { return SelecaoCheckList(clb); }
    QList<int> Chaves() const { return ChavesLista(clb); }
    // What the list covers: the ticked ids, or with none ticked every id it lists.
    QList<int> Cobertas() const;
    void MarcaTodos(bool marcado);

signals:
    // The user ticked or unticked one item (or, with RecarregaComTodos, all).
    void alterada();

private:
    bool m_montando = false;
};

// A period: both whole days included.
struct TPeriodo {
    QDate Inicio;
    QDate Fim;
    // "col >= :dtInicio AND col < :dtFimMaisUm" (the day after the end).
    static QString Condicao(const QString& coluna);
    void Vincula(db::Query& q) const;
    // The same for a second period of one query: ":<nome>Inicio" and
    // ":<nome>FimMaisUm".
    static QString Condicao(const QString& coluna, const QString& nome);
    void Vincula(db::Query& q, const QString& nome) const;
    // "dd/MM/yyyy a dd/MM/yyyy"
    QString Texto() const;
    // The same, or only "dd/MM/yyyy" for a single day.
    QString TextoCurto() const;
};

// The default a period shows when the form opens, from the server date.
enum class TPadraoPeriodo {
    InicioMesAteHoje, // the first of the month to today
    MesCorrente,      // the first to the last day of the month
    Hoje,             // today to today
    UltimoAno,        // the 365 days before today, to today
    MesPremiacao      // the award month: the 26th of the month before to the 25th of today's
};

// Masked edits ("!99/99/9999;1;_") may hold a text that is no date; date
// pickers always hold one.
enum class TControlePeriodo { Mascara, Seletor };

// How a report asks for one period: the controls' object names and labels
// (an empty label is not shown), the default, and the form's messages for a
// start or an end that is no date.
struct TDefinicaoPeriodo {
    QString NomeInicio;
    QString NomeFim;
    QString RotuloInicio = QStringLiteral("Data Inicial");
    QString RotuloFim = QStringLiteral("Data Final");
    TControlePeriodo Controle = TControlePeriodo::Mascara;
    TPadraoPeriodo Padrao = TPadraoPeriodo::InicioMesAteHoje;
    QString MensagemInicio = QStringLiteral("Verifique a data inicial!");
    QString MensagemFim = QStringLiteral("Verifique a data final!");

    // The period of the sales reports: "Vendas do Dia" to "Ao Dia", opening
    // on the whole month.
    static TDefinicaoPeriodo VendasDoDia(const QString& NomeInicio, const QString& NomeFim,
                                         TControlePeriodo Controle = TControlePeriodo::Mascara);
};

// One period of a report: two labelled date controls side by side.
class TCampoPeriodo : public QWidget {
    Q_OBJECT
public:
    TCampoPeriodo(const TDefinicaoPeriodo& Definicao, QWidget* parent = nullptr);

    QLabel* lblInicio;
    QLabel* lblFim;
    // The controls of the definition's kind; the others stay null.
    QLineEdit* edtInicio = nullptr;
    QLineEdit* edtFim = nullptr;
    QDateEdit* dtpInicio = nullptr;
    QDateEdit* dtpFim = nullptr;

    QWidget* Inicio() const;
    QWidget* Fim() const;
    // Shows the definition's default around `hoje`.
    void AplicaPadrao(const QDate& hoje);
    void Define(const TPeriodo& periodo);
    // The period typed; when a date is none, its message with the error icon,
    // the focus on its control, and nothing.
    std::optional<TPeriodo> Le() const;
    // The period a default gives around `hoje`.
    static TPeriodo Padrao(TPadraoPeriodo padrao, const QDate& hoje);

private:
    TDefinicaoPeriodo m_def;
};

// The panel's own logic, shared by every report form.
class TFiltroRelatorio : public QObject {
    Q_OBJECT
public:
    explicit TFiltroRelatorio(TFonteLojas Fonte, QObject* parent = nullptr);

    TFonteLojas Fonte;
    // Narrowing and caption of the store list that a form may set: an extra
    // condition over vwLoja L ("L.idTipoLoja = 1") and the caption expression.
    QString CondicaoExtraLojas;
    QString TextoLoja = QStringLiteral("L.nmLoja");

    // The standard lists; each is optional. Check lists or combo boxes.
    TListaFiltro* Regioes = nullptr;
    QComboBox* cmbRegiao = nullptr;
    TListaFiltro* Lojas = nullptr;
    QComboBox* cmbLoja = nullptr;
    TListaFiltro* Unidades = nullptr;
    QComboBox* cmbFuncao = nullptr;
    QTreeWidget* lsvVendedores = nullptr;
    // Chaining: a change of the regions reloads the stores and units, of the
    // stores the units, of the function the sellers.
    bool Cascata = true;

    TListaFiltro* CriaRegioes(QWidget* parent, const QString& Titulo = QStringLiteral("REGIÕES"));
    TListaFiltro* CriaLojas(QWidget* parent, const QString& Titulo = QStringLiteral("LOJAS"));
    TListaFiltro* CriaUnidades(QWidget* parent, const QString& ItemGenerico,
                               const QString& Titulo = QStringLiteral("UNIDADES"));
    // For a report that filters stores in a second role (the store that
    // received what another issued): a store list of the same source and its
    // units (those of the stores it covers), filled by Monta, the units
    // following the stores. What they tick is read from the lists themselves.
    TListaFiltro* CriaOutrasLojas(QWidget* parent, const QString& Titulo, const QString& Nome);
    TListaFiltro* CriaOutrasUnidades(QWidget* parent, const QString& Titulo, const QString& Nome,
                                     TListaFiltro* OutrasLojas);
    // A list of the form's own from a fixed query (groups, brands, types...).
    TListaFiltro* CriaLista(QWidget* parent, const QString& Titulo, const QString& Nome,
                            const QString& Sql, const QString& ItemGenerico = {});
    QComboBox* CriaComboRegiao(QWidget* parent, const QString& TextoPadrao);
    QComboBox* CriaComboLoja(QWidget* parent, const QString& TextoPadrao);
    QComboBox* CriaComboFuncao(QWidget* parent,
                               const QString& TextoPadrao = QStringLiteral("- TODAS AS FUNÇÕES -"));
    QTreeWidget* CriaVendedores(QWidget* parent);
    // The users whose store is one the report covers (LojasDoRelatorio), of
    // the function chosen: the sellers or cashiers of the user's stores.
    // Filled by Monta and again when the regions, stores or function change.
    TListaFiltro* CriaUsuarios(QWidget* parent, const QString& Titulo, const QString& Nome);
    TListaFiltro* Usuarios = nullptr;
    // A period of the report; Monta shows its default from the server date.
    // A form with more than one period creates each (Periodo is the first).
    TCampoPeriodo* CriaPeriodo(QWidget* parent, const TDefinicaoPeriodo& Definicao);
    TCampoPeriodo* Periodo = nullptr;
    // The first period as typed, or nothing after its message.
    std::optional<TPeriodo> LePeriodo() const;

    // Reports that need a store chosen: false, after Mensagem (information
    // icon) and the focus on the store list, when no store is ticked or chosen.
    bool ExigeLoja(const QString& Mensagem = QStringLiteral("Selecione ao menos uma loja!"),
                   bool IconeDeErro = false) const;

    // Shows the periods' defaults (the first time only), then fills every list
    // in the order regions, stores, units, functions, sellers, the form's own
    // lists; then the cascade is live.
    void Monta();
    void MontaLojas();
    void MontaUnidades();
    void MontaVendedores();
    void MontaUsuarios();

    // ---------------------------------------------------------------- reading
    TSelecaoFiltro SelecaoRegioes() const;
    TSelecaoFiltro SelecaoLojas() const;
    TSelecaoFiltro SelecaoUnidades() const;
    // The stores a report covers: the ticked ones, or with none ticked every
    // store the list holds (never a store outside the form's source).
    QList<int> LojasDoRelatorio() const;
    QString LegendaLojas(const QString& RotuloTodos) const;

    // ------------------------------------------------------------------- SQL
    // " AND col IN (1, 2)" or nothing when no id is given.
    static QString CondicaoIn(const QString& coluna, const QList<int>& ids);
    // Always a condition: the stores of LojasDoRelatorio (none listed: no row).
    QString CondicaoLojas(const QString& coluna) const;
    // The same for stores already read (LojasDoRelatorio's): an empty list
    // is a list of no store, never "any store".
    static QString CondicaoLojas(const QString& coluna, const QList<int>& lojas);
    // Units compare a null unit as the generic unit 0.
    static QString CondicaoUnidades(const QString& coluna, const QList<int>& ids);
    // The store list's query for a source (the user bound as :usuario).
    static QString SqlLojas(TFonteLojas fonte, const QList<int>& regioes,
                            const QString& condicaoExtra, const QString& textoLoja);
    static QString SqlRegioes(TFonteLojas fonte);
    static QString SqlUnidades(const QList<int>& regioes, const QList<int>& lojas);

    // -------------------------------------------------------------- dates
    // A masked date edit ("!99/99/9999;1;_").
    static QLineEdit* CriaEditData(QWidget* parent, const QString& nome, const QDate& valor = {});
    // The edit's date; when it holds none, Mensagem with the error icon, the
    // focus on the edit, and nothing.
    static std::optional<QDate> LeData(QLineEdit* edt, const QString& Mensagem);

    // -------------------------------------------------------------- outputs
    // Loads the layout from the report folder (or the copy built into the
    // program under ":/reports/"), sets the variables as quoted texts and
    // previews it. The caller has bound the datasets.
    static void Visualiza(report::Report& rep, const QString& Arquivo,
                          const QList<QPair<QString, QString>>& Variaveis);
    // The report loaded and its variables set, without the preview (tests
    // and exports prepare it from here).
    static void Carrega(report::Report& rep, const QString& Arquivo,
                        const QList<QPair<QString, QString>>& Variaveis);
    // The common sheet heading: A4, the sheet's columns Tahoma and aligned
    // left, A1 the title (14, bold), then one filter line per row from A2 (8,
    // bold, italic).
    static void CabecalhoPlanilha(excel::Worksheet& planilha, int Colunas, const QString& Titulo,
                                  const QStringList& Filtros);
    // The report's declared columns as a sheet: their headings at row Linha
    // from column 1, then one row per record of Dados (or of its records De
    // up to Ate, for a sheet in blocks), each cell as CelulaPlanilha writes
    // it. Returns the row after the last record.
    static int LinhasPlanilha(excel::Worksheet& planilha, int Linha, const report::Columns& Colunas,
                              const report::DataSource& Dados, int De = 0, int Ate = -1);
    // One body cell of a declared column: money in the money format, numbers
    // and dates as numbers and dates in their formats (a sheet adds and sorts
    // them), text as text.
    static void CelulaPlanilha(excel::Worksheet& planilha, int Linha, int Coluna,
                               const report::Column& Declarada, const report::Value& Valor);
    // The text a declared column writes for a value (dates dd/MM/yyyy).
    static QString TextoColuna(const report::Column& Coluna, const report::Value& Valor);

private:
    void ligaCascata();
    bool m_ligado = false;
    QList<TListaFiltro*> m_proprias;
    QList<TCampoPeriodo*> m_periodos;
    bool m_periodosIniciados = false;
};
