/*
 * Builds the filter controls of a report form, fills them from the database, reads back what the
 * user chose and writes the result to a report or a worksheet. The form first creates the controls
 * it wants, and Monta then fills them in order of dependence: regions, stores, units, job
 * functions, sellers, users and the form's own lists. Each query is put together when its list
 * fills, so it sees the selection made at that moment. After the first fill, and only with Cascata
 * set, a change in one control refills those that depend on it. Selections become SQL conditions,
 * where an empty region or unit choice means no restriction but an empty store list matches
 * nothing.
 */
#include "FiltroRelatorio.h"
#include "CamposCadastro.h"
#include "DM.h"
#include "Local.h"
#include "ufrmSimples.h"
#include "platform/db/Dialect.h"
#include "platform/db/Exception.h"
#include "platform/report/Expression.h"
#include "platform/report/Format.h"
#include "platform/report/Report.h"
#include "platform/ui/EditMask.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Where TGeral keeps an item's id (combo boxes, lists, column 0 of list views).
constexpr int Chave = Qt::UserRole;

// Joins the ids with a comma and a space: {3, 7} gives "3, 7", and an empty list gives an empty
// text.
QString juntaIds(const QList<int>& ids) {
    QStringList partes;
    partes.reserve(ids.size());
    for (int id : ids) partes << QString::number(id);
    return partes.join(QStringLiteral(", "));
}

// A list query that the panel builds: the user, when the text names him.
void vinculaUsuario(db::Query& q) {
    // The parameter is looked up only when the text names it, so queries that do not depend on the
    // user go through the same path.
    if (q.SQL.Text().contains(QLatin1String(":usuario")))
        q.ParamByName(QStringLiteral("usuario")).Value = Local->idUsuario;
}

// Gets a query ready but does not open it. The user is bound last because the binding looks for
// the parameter in the new text.
void preparaConsulta(db::Query& q, const QString& sql) {
    q.Close();
    q.Parameters.Clear();
    q.SQL.setText(sql);
    vinculaUsuario(q);
}

} // namespace

// ------------------------------------------------------------------ selections

QString TSelecaoFiltro::IdLista() const { return juntaIds(Ids); }

QString TSelecaoFiltro::Legenda(const QString& RotuloTodos) const {
    return Todos ? RotuloTodos : Textos.join(QStringLiteral(", "));
}

TSelecaoFiltro SelecaoCheckList(const QListWidget* clb) {
    TSelecaoFiltro s;
    for (int i = 0; i < clb->count(); ++i) {
        const QListWidgetItem* item = clb->item(i);
        if (item->checkState() != Qt::Checked) continue;
        s.Ids << item->data(Chave).toInt();
        s.Textos << item->text();
    }
    // Nothing checked and everything checked both count as "all". Ids still tells them apart: it
    // is empty in the first case and holds every key in the second.
    s.Todos = s.Ids.isEmpty() || s.Ids.size() == clb->count();
    return s;
}

TSelecaoFiltro SelecaoListView(const QTreeWidget* lsv) {
    TSelecaoFiltro s;
    const int total = lsv->topLevelItemCount();
    for (int i = 0; i < total; ++i) {
        const QTreeWidgetItem* item = lsv->topLevelItem(i);
        if (item->checkState(0) != Qt::Checked) continue;
        s.Ids << item->data(0, Chave).toInt();
        s.Textos << item->text(0);
    }
    // Same rule as for the check list: none or all of the rows checked means "all".
    s.Todos = s.Ids.isEmpty() || s.Ids.size() == total;
    return s;
}

TSelecaoFiltro SelecaoCombo(const QComboBox* cmb) {
    TSelecaoFiltro s;
    const int i = cmb->currentIndex();
    // No current item counts as id 0, like the default entry, and id 0 means that nothing was
    // chosen.
    const int id = i < 0 ? 0 : cmb->itemData(i, Chave).toInt();
    if (id != 0) {
        s.Ids << id;
        s.Textos << cmb->itemText(i);
        s.Todos = false;
    }
    return s;
}

// Gives the keys of all the entries, checked or not. Key 0 belongs to a generic entry, which is no
// real record, so it is left out.
QList<int> ChavesLista(const QListWidget* clb) {
    QList<int> ids;
    for (int i = 0; i < clb->count(); ++i)
        if (const int id = clb->item(i)->data(Chave).toInt(); id != 0) ids << id;
    return ids;
}

QList<int> ChavesCombo(const QComboBox* cmb) {
    QList<int> ids;
    for (int i = 0; i < cmb->count(); ++i)
        if (const int id = cmb->itemData(i, Chave).toInt(); id != 0) ids << id;
    return ids;
}

// ------------------------------------------------------------------ one list

TListaFiltro::TListaFiltro(const QString& Titulo, const QString& Nome, QWidget* parent)
    : QGroupBox(Titulo, parent) {
    setObjectName(QStringLiteral("gb") + Nome);
    clb = new QListWidget(this);
    clb->setObjectName(QStringLiteral("clb") + Nome);
    chkTodos = new QCheckBox(QStringLiteral("Marca / Desmarca Todos"), this);
    chkTodos->setObjectName(QStringLiteral("chk") + Nome);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(4, 4, 4, 4);
    l->addWidget(clb, 1);
    l->addWidget(chkTodos);

    // itemChanged fires for any change to an item, including those made while the list is filled
    // or checked in bulk. The flag keeps these from being announced as a choice of the user.
    connect(clb, &QListWidget::itemChanged, this, [this](QListWidgetItem*) {
        if (!m_montando) emit alterada();
    });
    // clicked comes from the user's click and not from setChecked, so Monta can tick this box
    // without running the handler. MarcaTodos works silently, so a bulk change is announced once
    // here, and only for lists that ask for it.
    connect(chkTodos, &QCheckBox::clicked, this, [this](bool marcado) {
        MarcaTodos(marcado);
        if (RecarregaComTodos) emit alterada();
    });
}

// Refills the list from its query. The items are created anew, so earlier check marks are lost,
// and alterada is not emitted: whoever calls this must refill the dependent lists as well.
void TListaFiltro::Monta() {
    if (!Consulta) return;
    m_montando = true;
    db::Query q(DM->ADOConnection1);
    // The callback writes the SQL now, so it reflects what is checked in the other lists at this
    // moment.
    Consulta(q);
    Local->AbreConexao(q);
    clb->clear();
    auto adiciona = [this](const QString& texto, int id) {
        auto* item = new QListWidgetItem(texto.trimmed(), clb);
        item->setData(Chave, id);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    };
    // The generic entry goes in first with key 0, ahead of the rows of the query. That is why
    // item(0) is the one to check below.
    if (!ItemGenerico.trimmed().isEmpty()) {
        adiciona(ItemGenerico, 0);
        if (ItemGenericoMarcado) clb->item(0)->setCheckState(Qt::Checked);
    }
    for (q.First(); !q.Eof(); q.Next())
        adiciona(q.FieldByName(CampoTexto).AsString(), q.FieldByName(CampoChave).AsInteger());
    q.Close();
    m_montando = false;
    // MarcaTodos raises and lowers the flag by itself, so it can run after the fill and still emit
    // nothing.
    if (ComecaMarcada) {
        MarcaTodos(true);
        chkTodos->setChecked(true);
    }
}

// With nothing checked the list stands for all its real entries. For stores 3, 5 and 8, no check
// mark gives {3, 5, 8}, while checking only 5 gives {5}.
QList<int> TListaFiltro::Cobertas() const {
    const TSelecaoFiltro s = Selecao();
    return s.Vazia() ? Chaves() : s.Ids;
}

void TListaFiltro::MarcaTodos(bool marcado) {
    // Without the flag every item would emit alterada, and each one could set off a reload.
    m_montando = true;
    for (int i = 0; i < clb->count(); ++i)
        clb->item(i)->setCheckState(marcado ? Qt::Checked : Qt::Unchecked);
    m_montando = false;
}

// ------------------------------------------------------------------ periods

QString TPeriodo::Condicao(const QString& coluna) { return Condicao(coluna, QStringLiteral("dt")); }

void TPeriodo::Vincula(db::Query& q) const { Vincula(q, QStringLiteral("dt")); }

// Builds a half-open range so that times on the last day count. With the name "dt" the parameters
// are :dtInicio and :dtFimMaisUm, and Vincula must be called with the same name.
QString TPeriodo::Condicao(const QString& coluna, const QString& nome) {
    return coluna + QStringLiteral(" >= :") + nome + QStringLiteral("Inicio AND ") + coluna +
           QStringLiteral(" < :") + nome + QStringLiteral("FimMaisUm");
}

void TPeriodo::Vincula(db::Query& q, const QString& nome) const {
    // The end is bound as midnight of the day after: 01/03 to 31/03 becomes from 01/03 00:00 up
    // to, but not including, 01/04 00:00. A sale at 18:30 on 31/03 is inside.
    q.ParamByName(nome + QStringLiteral("Inicio")).Value = QDateTime(Inicio, QTime(0, 0));
    q.ParamByName(nome + QStringLiteral("FimMaisUm")).Value =
            QDateTime(Fim.addDays(1), QTime(0, 0));
}

QString TPeriodo::Texto() const {
    return Inicio.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" a ") +
           Fim.toString(QStringLiteral("dd/MM/yyyy"));
}

QString TPeriodo::TextoCurto() const {
    // A period of a single day shows that one date instead of "x a x".
    return Inicio == Fim ? Inicio.toString(QStringLiteral("dd/MM/yyyy")) : Texto();
}

// ------------------------------------------------------------------ period controls

TDefinicaoPeriodo TDefinicaoPeriodo::VendasDoDia(const QString& NomeInicio, const QString& NomeFim,
                                                 TControlePeriodo Controle) {
    TDefinicaoPeriodo d;
    d.NomeInicio = NomeInicio;
    d.NomeFim = NomeFim;
    d.RotuloInicio = QStringLiteral("Vendas do Dia");
    d.RotuloFim = QStringLiteral("Ao Dia");
    d.Controle = Controle;
    d.Padrao = TPadraoPeriodo::MesCorrente;
    return d;
}

TCampoPeriodo::TCampoPeriodo(const TDefinicaoPeriodo& Definicao, QWidget* parent)
    : QWidget(parent), m_def(Definicao) {
    setObjectName(QStringLiteral("pnl") + m_def.NomeInicio);
    lblInicio = new QLabel(m_def.RotuloInicio, this);
    lblFim = new QLabel(m_def.RotuloFim, this);
    auto* l = new QHBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(lblInicio);
    // Only one pair of editors is created, and the pair that exists decides how Define, Le, Inicio
    // and Fim work from here on.
    if (m_def.Controle == TControlePeriodo::Mascara) {
        edtInicio = TFiltroRelatorio::CriaEditData(this, m_def.NomeInicio);
        edtFim = TFiltroRelatorio::CriaEditData(this, m_def.NomeFim);
    } else {
        dtpInicio = NovaDataCalendario(this, m_def.NomeInicio.toLatin1().constData());
        dtpFim = NovaDataCalendario(this, m_def.NomeFim.toLatin1().constData());
    }
    // Inicio() and Fim() return whichever editor was created, so these calls have to come after
    // the branch above.
    l->addWidget(Inicio());
    l->addWidget(lblFim);
    l->addWidget(Fim());
    lblInicio->setBuddy(Inicio());
    lblFim->setBuddy(Fim());
    // A form may caption the pair with one label.
    lblInicio->setVisible(!m_def.RotuloInicio.isEmpty());
    lblFim->setVisible(!m_def.RotuloFim.isEmpty());
}

QWidget* TCampoPeriodo::Inicio() const {
    return edtInicio ? static_cast<QWidget*>(edtInicio) : dtpInicio;
}
QWidget* TCampoPeriodo::Fim() const { return edtFim ? static_cast<QWidget*>(edtFim) : dtpFim; }

// Works out a default period from the given day alone, with both ends included. The caller passes
// the day, so the server's date can be used instead of the workstation's.
TPeriodo TCampoPeriodo::Padrao(TPadraoPeriodo padrao, const QDate& hoje) {
    const QDate primeiro(hoje.year(), hoje.month(), 1);
    switch (padrao) {
    // The last day is found by going to the next month and one day back, which handles month
    // lengths and leap years: 15/02/2024 gives 01/02/2024 to 29/02/2024.
    case TPadraoPeriodo::MesCorrente: return {primeiro, primeiro.addMonths(1).addDays(-1)};
    case TPadraoPeriodo::Hoje: return {hoje, hoje};
    case TPadraoPeriodo::UltimoAno: return {hoje.addDays(-365), hoje};
    // Runs from the 26th of the previous month to the 25th of this one. Going back from the first
    // of the month also crosses the year: 10/01/2024 gives 26/12/2023 to 25/01/2024.
    case TPadraoPeriodo::MesPremiacao: {
        const QDate anterior = primeiro.addMonths(-1);
        return {QDate(anterior.year(), anterior.month(), 26), QDate(hoje.year(), hoje.month(), 25)};
    }
    case TPadraoPeriodo::InicioMesAteHoje: break;
    }
    return {primeiro, hoje};
}

void TCampoPeriodo::AplicaPadrao(const QDate& hoje) { Define(Padrao(m_def.Padrao, hoje)); }

void TCampoPeriodo::Define(const TPeriodo& periodo) {
    if (edtInicio) {
        edtInicio->setText(periodo.Inicio.toString(QStringLiteral("dd/MM/yyyy")));
        edtFim->setText(periodo.Fim.toString(QStringLiteral("dd/MM/yyyy")));
    } else {
        dtpInicio->setDate(periodo.Inicio);
        dtpFim->setDate(periodo.Fim);
    }
}

std::optional<TPeriodo> TCampoPeriodo::Le() const {
    // Calendar editors hold a date at all times, so only the masked pair needs checking.
    if (dtpInicio) return TPeriodo{dtpInicio->date(), dtpFim->date()};
    const std::optional<QDate> inicio = TFiltroRelatorio::LeData(edtInicio, m_def.MensagemInicio);
    // Stops at the first bad date. LeData has already shown the message and moved the focus, so
    // the user sees one message and the caller just gives up.
    if (!inicio) return std::nullopt;
    const std::optional<QDate> fim = TFiltroRelatorio::LeData(edtFim, m_def.MensagemFim);
    if (!fim) return std::nullopt;
    return TPeriodo{*inicio, *fim};
}

// ------------------------------------------------------------------ the panel

TFiltroRelatorio::TFiltroRelatorio(TFonteLojas Fonte, QObject* parent)
    : QObject(parent), Fonte(Fonte) {}

QString TFiltroRelatorio::SqlRegioes(TFonteLojas fonte) {
    switch (fonte) {
    case TFonteLojas::Atribuidas:
        // A region comes in once for each assigned store it has, and the GROUP BY folds these rows
        // into one entry.
        return QStringLiteral(
                "SELECT R.idRegiao AS id, R.nmRegiao AS nome FROM tbgRegiao R "
                "JOIN tbgLoja L ON L.idRegiao = R.idRegiao JOIN segUsuarioLoja UL ON UL.idLoja = "
                "L.idLoja "
                "WHERE UL.idPessoa = :usuario GROUP BY R.idRegiao, R.nmRegiao ORDER BY R.nmRegiao");
    case TFonteLojas::Visiveis:
    case TFonteLojas::Todas: break;
    }
    return QStringLiteral(
            "SELECT idRegiao AS id, nmRegiao AS nome FROM tbgRegiao ORDER BY nmRegiao");
}

// Every branch ends inside a WHERE clause, so the conditions after it can simply start with AND.
// textoLoja and condicaoExtra go into the SQL as they are; condicaoExtra must come without its
// leading AND.
QString TFiltroRelatorio::SqlLojas(TFonteLojas fonte, const QList<int>& regioes,
                                   const QString& condicaoExtra, const QString& textoLoja) {
    QString sql = QStringLiteral("SELECT L.idLoja AS id, ") + textoLoja +
                  QStringLiteral(" AS nome FROM vwLoja L ");
    switch (fonte) {
    case TFonteLojas::Visiveis:
        sql += QStringLiteral(
                "JOIN vwLojaVisibilidade V ON V.idLoja = L.idLoja WHERE V.idPessoa = :usuario");
        break;
    case TFonteLojas::Atribuidas:
        sql += QStringLiteral(
                "JOIN segUsuarioLoja UL ON UL.idLoja = L.idLoja WHERE UL.idPessoa = :usuario");
        break;
    // The condition that is true for every row is there only so that the AND parts below have
    // something to follow.
    case TFonteLojas::Todas: sql += QStringLiteral("WHERE 1 = 1"); break;
    }
    // No region chosen adds nothing here, so stores of all regions are listed.
    sql += CondicaoIn(QStringLiteral("L.idRegiao"), regioes);
    if (!condicaoExtra.isEmpty()) sql += QStringLiteral(" AND ") + condicaoExtra;
    return sql + QStringLiteral(" ORDER BY L.nmLoja");
}

QString TFiltroRelatorio::SqlUnidades(const QList<int>& regioes, const QList<int>& lojas) {
    // The units of the stores listed: with no store listed (a user without
    // stores, a region where he sees none) there is no unit to offer.
    return QStringLiteral("SELECT U.idUnidade AS id, UPPER(U.nmUnidade) AS nome FROM tbgUnidade U "
                          "JOIN tbgLoja L ON L.idLoja = U.idLoja WHERE 1 = 1") +
           CondicaoIn(QStringLiteral("L.idRegiao"), regioes) +
           CondicaoLojas(QStringLiteral("U.idLoja"), lojas) +
           QStringLiteral(" ORDER BY U.nmUnidade");
}

TListaFiltro* TFiltroRelatorio::CriaRegioes(QWidget* parent, const QString& Titulo) {
    // Regioes is also the member that SelecaoRegioes reads, and the object name built from
    // "Regiao" is gbRegiao for the group and clbRegiao for the list.
    Regioes = new TListaFiltro(Titulo, QStringLiteral("Regiao"), parent);
    Regioes->Consulta = [this](db::Query& q) { preparaConsulta(q, SqlRegioes(Fonte)); };
    return Regioes;
}

TListaFiltro* TFiltroRelatorio::CriaLojas(QWidget* parent, const QString& Titulo) {
    Lojas = new TListaFiltro(Titulo, QStringLiteral("Lojas"), parent);
    Lojas->Consulta = [this](db::Query& q) {
        // The region selection is read on each fill, not when the list is created. This is what
        // makes a refill after a region change show the right stores.
        preparaConsulta(q, SqlLojas(Fonte, SelecaoRegioes().Ids, CondicaoExtraLojas, TextoLoja));
    };
    return Lojas;
}

TListaFiltro* TFiltroRelatorio::CriaUnidades(QWidget* parent, const QString& ItemGenerico,
                                             const QString& Titulo) {
    Unidades = new TListaFiltro(Titulo, QStringLiteral("Unidade"), parent);
    Unidades->ItemGenerico = ItemGenerico;
    // Only the units of the listed stores: a unit never opens a store outside the source.
    Unidades->Consulta = [this](db::Query& q) {
        const TSelecaoFiltro lojas = SelecaoLojas();
        // With no store checked, all the listed stores are used.
        preparaConsulta(q, SqlUnidades(SelecaoRegioes().Ids,
                                       lojas.Vazia() ? LojasDoRelatorio() : lojas.Ids));
    };
    return Unidades;
}

TListaFiltro* TFiltroRelatorio::CriaOutrasLojas(QWidget* parent, const QString& Titulo,
                                                const QString& Nome) {
    auto* lista = new TListaFiltro(Titulo, Nome, parent);
    lista->Consulta = [this](db::Query& q) {
        preparaConsulta(q, SqlLojas(Fonte, SelecaoRegioes().Ids, CondicaoExtraLojas, TextoLoja));
    };
    // Kept among the form's own lists and not in Lojas, so what is checked here does not change
    // LojasDoRelatorio or the conditions built from it.
    m_proprias << lista;
    return lista;
}

TListaFiltro* TFiltroRelatorio::CriaOutrasUnidades(QWidget* parent, const QString& Titulo,
                                                   const QString& Nome, TListaFiltro* OutrasLojas) {
    auto* lista = new TListaFiltro(Titulo, Nome, parent);
    lista->Consulta = [this, OutrasLojas](db::Query& q) {
        // Cobertas gives the checked stores of the other list, or all of them when none is
        // checked. The other list is kept by pointer and must live as long as this one can be
        // filled.
        preparaConsulta(q, SqlUnidades(SelecaoRegioes().Ids, OutrasLojas->Cobertas()));
    };
    // Filled after its stores (the lists of the form fill in creation order).
    m_proprias << lista;
    // This link is made at creation and does not depend on Cascata. The new list is the context
    // object, so the connection ends when either list is destroyed.
    connect(OutrasLojas, &TListaFiltro::alterada, lista, [lista] {
        // An exception must not leave a slot and travel through Qt's event loop, so it goes to the
        // application's handler here.
        try {
            lista->Monta();
        } catch (const std::exception& e) {
            TfrmSimples::TrataExcecao(e);
        }
    });
    return lista;
}

TListaFiltro* TFiltroRelatorio::CriaLista(QWidget* parent, const QString& Titulo,
                                          const QString& Nome, const QString& Sql,
                                          const QString& ItemGenerico) {
    auto* lista = new TListaFiltro(Titulo, Nome, parent);
    lista->ItemGenerico = ItemGenerico;
    // The text is copied into the callback and stays the same on each fill. A :usuario in it is
    // still bound to the current user.
    lista->Consulta = [Sql](db::Query& q) { preparaConsulta(q, Sql); };
    m_proprias << lista;
    return lista;
}

QComboBox* TFiltroRelatorio::CriaComboRegiao(QWidget* parent, const QString& TextoPadrao) {
    cmbRegiao = new QComboBox(parent);
    cmbRegiao->setObjectName(QStringLiteral("cmbRegiao"));
    // The text of the default entry travels with the combo as a property, and montaCombo reads it
    // back on every fill.
    cmbRegiao->setProperty("TextoPadrao", TextoPadrao);
    return cmbRegiao;
}

QComboBox* TFiltroRelatorio::CriaComboLoja(QWidget* parent, const QString& TextoPadrao) {
    cmbLoja = new QComboBox(parent);
    cmbLoja->setObjectName(QStringLiteral("cmbLoja"));
    cmbLoja->setProperty("TextoPadrao", TextoPadrao);
    return cmbLoja;
}

QComboBox* TFiltroRelatorio::CriaComboFuncao(QWidget* parent, const QString& TextoPadrao) {
    cmbFuncao = new QComboBox(parent);
    cmbFuncao->setObjectName(QStringLiteral("cmbFuncao"));
    cmbFuncao->setProperty("TextoPadrao", TextoPadrao);
    return cmbFuncao;
}

TListaFiltro* TFiltroRelatorio::CriaUsuarios(QWidget* parent, const QString& Titulo,
                                             const QString& Nome) {
    Usuarios = new TListaFiltro(Titulo, Nome, parent);
    Usuarios->Consulta = [this](db::Query& q) {
        QString sql = QStringLiteral("SELECT U.idUsuario AS id, U.NomeEUsuario AS nome FROM "
                                     "vwUsuario U WHERE U.idLoja IN ") +
                      db::Dialect::inList(LojasDoRelatorio());
        // Checked when the list fills, so the function combo may be created after this list.
        if (cmbFuncao) sql += CondicaoIn(QStringLiteral("U.idFuncao"), SelecaoCombo(cmbFuncao).Ids);
        preparaConsulta(q, sql + QStringLiteral(" ORDER BY U.NomeEUsuario"));
    };
    return Usuarios;
}

QTreeWidget* TFiltroRelatorio::CriaVendedores(QWidget* parent) {
    lsvVendedores = new QTreeWidget(parent);
    lsvVendedores->setObjectName(QStringLiteral("lsvVendedores"));
    lsvVendedores->setRootIsDecorated(false);
    lsvVendedores->setHeaderLabels({QStringLiteral("Vendedores")});
    return lsvVendedores;
}

TCampoPeriodo* TFiltroRelatorio::CriaPeriodo(QWidget* parent, const TDefinicaoPeriodo& Definicao) {
    auto* p = new TCampoPeriodo(Definicao, parent);
    // The first period created becomes the one LePeriodo reads. Later ones still get their
    // defaults in Monta, but the form must read them through the pointer returned here.
    if (!Periodo) Periodo = p;
    m_periodos << p;
    return p;
}

// Nothing comes back in two cases: the form has no period, or a typed date was refused, in which
// case the user has already seen the message.
std::optional<TPeriodo> TFiltroRelatorio::LePeriodo() const {
    if (!Periodo) return std::nullopt;
    return Periodo->Le();
}

// Returns true without a message when a store is chosen. Otherwise it shows the message, puts the
// focus on the store control and returns false, so the caller should stop there.
bool TFiltroRelatorio::ExigeLoja(const QString& Mensagem, bool IconeDeErro) const {
    if (!SelecaoLojas().Vazia()) return true;
    Local->MSG_OK(Mensagem, IconeDeErro);
    if (Lojas)
        Lojas->clb->setFocus();
    else if (cmbLoja)
        cmbLoja->setFocus();
    return false;
}

namespace {
void montaCombo(QComboBox* cmb, const QString& sql) {
    db::Query q(DM->ADOConnection1);
    preparaConsulta(q, sql);
    Local->AbreConexao(q);
    // Filling a combo changes its current index. Without the blocker each refill would look like a
    // choice of the user and start the cascade again.
    const QSignalBlocker bloqueio(cmb);
    Local->MontaComboBox(cmb->property("TextoPadrao").toString(), QStringLiteral("id"),
                         QStringLiteral("nome"), cmb, &q);
}
} // namespace

void TFiltroRelatorio::Monta() {
    // The defaults come first and once: a second fill keeps the dates typed.
    if (!m_periodosIniciados)
        for (TCampoPeriodo* p : std::as_const(m_periodos))
            p->AplicaPadrao(Local->dtServidor.date());
    m_periodosIniciados = true;
    // Order matters from here on: the store query reads the chosen regions, the unit query reads
    // regions and stores, and sellers and users read the chosen function.
    if (Regioes) Regioes->Monta();
    if (cmbRegiao) montaCombo(cmbRegiao, SqlRegioes(Fonte));
    MontaLojas();
    MontaUnidades();
    if (cmbFuncao)
        montaCombo(cmbFuncao, QStringLiteral("SELECT idFuncao AS id, nmFuncao AS nome FROM "
                                             "tbgFuncao ORDER BY nmFuncao"));
    MontaVendedores();
    MontaUsuarios();
    // The form's own lists come after the shared ones and in creation order, so one that reads
    // another list finds it filled.
    for (TListaFiltro* l : std::as_const(m_proprias)) l->Monta();
    // Connected last, so the first fill cannot set off reloads.
    ligaCascata();
}

void TFiltroRelatorio::MontaLojas() {
    if (Lojas) Lojas->Monta();
    if (cmbLoja)
        montaCombo(cmbLoja, SqlLojas(Fonte, SelecaoRegioes().Ids, CondicaoExtraLojas, TextoLoja));
}

void TFiltroRelatorio::MontaUnidades() {
    if (Unidades) Unidades->Monta();
}

void TFiltroRelatorio::MontaUsuarios() {
    if (Usuarios) Usuarios->Monta();
}

// Sellers are active users, narrowed by the chosen function only. Regions and stores play no part,
// which is why the cascades for those do not refill this list.
void TFiltroRelatorio::MontaVendedores() {
    if (!lsvVendedores) return;
    QString sql = QStringLiteral(
            "SELECT idUsuario AS id, NomeEUsuario AS nome FROM vwUsuario WHERE dtInativo IS NULL");
    if (cmbFuncao) sql += CondicaoIn(QStringLiteral("idFuncao"), SelecaoCombo(cmbFuncao).Ids);
    db::Query q(DM->ADOConnection1);
    preparaConsulta(q, sql + QStringLiteral(" ORDER BY NomeEUsuario"));
    Local->AbreConexao(q);
    Local->MontaCheckListView(QStringLiteral("id"), QStringLiteral("nome"), lsvVendedores, &q);
}

void TFiltroRelatorio::ligaCascata() {
    // Monta may run again, and the flag keeps a second run from connecting each signal twice,
    // which would reload everything twice per change.
    if (m_ligado || !Cascata) return;
    m_ligado = true;
    auto evento = [](const std::function<void()>& fn) {
        // Errors of a reload reach the application's handler like any handler's.
        try {
            fn();
        } catch (const std::exception& e) {
            TfrmSimples::TrataExcecao(e);
        }
    };
    // Refilling the stores emits no signal, so the handler for stores will not run by itself.
    // Units and users are therefore refilled here too, after the stores they depend on.
    const auto regiao = [this] {
        MontaLojas();
        MontaUnidades();
        MontaUsuarios();
    };
    const auto loja = [this] {
        MontaUnidades();
        MontaUsuarios();
    };
    // Only sellers and users are filtered by function.
    const auto funcao = [this] {
        MontaVendedores();
        MontaUsuarios();
    };
    // The connected lambdas hold copies of the helpers, because the local ones are gone once this
    // method returns.
    if (Regioes)
        connect(Regioes, &TListaFiltro::alterada, this, [evento, regiao] { evento(regiao); });
    if (cmbRegiao)
        connect(cmbRegiao, &QComboBox::currentIndexChanged, this,
                [evento, regiao] { evento(regiao); });
    if (Lojas) connect(Lojas, &TListaFiltro::alterada, this, [evento, loja] { evento(loja); });
    if (cmbLoja)
        connect(cmbLoja, &QComboBox::currentIndexChanged, this, [evento, loja] { evento(loja); });
    if (cmbFuncao)
        connect(cmbFuncao, &QComboBox::currentIndexChanged, this,
                [evento, funcao] { evento(funcao); });
}

// The check list wins when a form has both controls, and with neither the result is a default
// selection.
TSelecaoFiltro TFiltroRelatorio::SelecaoRegioes() const {
    if (Regioes) return Regioes->Selecao();
    if (cmbRegiao) return SelecaoCombo(cmbRegiao);
    return {};
}

TSelecaoFiltro TFiltroRelatorio::SelecaoLojas() const {
    if (Lojas) return Lojas->Selecao();
    if (cmbLoja) return SelecaoCombo(cmbLoja);
    return {};
}

TSelecaoFiltro TFiltroRelatorio::SelecaoUnidades() const {
    return Unidades ? Unidades->Selecao() : TSelecaoFiltro{};
}

// Gives the concrete stores the report covers: the chosen ones, or all those offered when none is
// chosen. A report therefore stays within the stores the user was shown. The result is empty when
// the form has no store control or the control lists no store, and CondicaoLojas then matches
// nothing.
QList<int> TFiltroRelatorio::LojasDoRelatorio() const {
    if (Lojas) return Lojas->Cobertas();
    const TSelecaoFiltro s = SelecaoLojas();
    if (!s.Vazia()) return s.Ids;
    // The combo's default entry has key 0 and is skipped, so this is the set of real stores in it.
    if (cmbLoja) return ChavesCombo(cmbLoja);
    return {};
}

QString TFiltroRelatorio::LegendaLojas(const QString& RotuloTodos) const {
    return SelecaoLojas().Legenda(RotuloTodos);
}

// An empty list gives an empty text, so the query stays unrestricted. Otherwise the result starts
// with AND and has to follow an existing WHERE condition. The column name goes into the SQL as it
// is.
QString TFiltroRelatorio::CondicaoIn(const QString& coluna, const QList<int>& ids) {
    if (ids.isEmpty()) return {};
    return QStringLiteral(" AND ") + coluna + QStringLiteral(" IN ") + db::Dialect::inList(ids);
}

QString TFiltroRelatorio::CondicaoLojas(const QString& coluna) const {
    return CondicaoLojas(coluna, LojasDoRelatorio());
}

QString TFiltroRelatorio::CondicaoLojas(const QString& coluna, const QList<int>& lojas) {
    // No store listed means no store to report on: IN (NULL) matches nothing.
    return QStringLiteral(" AND ") + coluna + QStringLiteral(" IN ") + db::Dialect::inList(lojas);
}

QString TFiltroRelatorio::CondicaoUnidades(const QString& coluna, const QList<int>& ids) {
    // A record without a unit counts as unit 0, the key of a list's generic entry. Checking that
    // entry and unit 5 gives ids {0, 5}, which finds the rows with no unit as well as those of
    // unit 5.
    return CondicaoIn(QStringLiteral("COALESCE(") + coluna + QStringLiteral(", 0)"), ids);
}

// ------------------------------------------------------------------ dates

QLineEdit* TFiltroRelatorio::CriaEditData(QWidget* parent, const QString& nome,
                                          const QDate& valor) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(nome);
    ui::setEditMask(e, QStringLiteral("!99/99/9999;1;_"));
    // Written in the same day, month and year form that LeData parses. An invalid date leaves the
    // editor as the mask sets it.
    if (valor.isValid()) e->setText(valor.toString(QStringLiteral("dd/MM/yyyy")));
    return e;
}

std::optional<QDate> TFiltroRelatorio::LeData(QLineEdit* edt, const QString& Mensagem) {
    // The parse refuses incomplete text as well as days that do not exist, such as 31/02/2024.
    const QDate d = QDate::fromString(ui::maskText(edt).trimmed(), QStringLiteral("dd/MM/yyyy"));
    if (d.isValid()) return d;
    Local->MSG_OK(Mensagem, true);
    edt->setFocus();
    return std::nullopt;
}

// ------------------------------------------------------------------ outputs

void TFiltroRelatorio::Carrega(report::Report& rep, const QString& Arquivo,
                               const QList<QPair<QString, QString>>& Variaveis) {
    // A layout file that can be loaded takes precedence over the one built into the program.
    if (!Local->CarregaRelatorio(Arquivo, rep)) {
        // The layout built into the program stands in for a missing file.
        QString nome = Arquivo;
        // The built-in layouts have another extension: "Vendas.fr3" is looked up as "Vendas.ivr".
        // A name with a different ending is used unchanged.
        if (nome.endsWith(QLatin1String(".fr3"), Qt::CaseInsensitive))
            nome = nome.left(nome.size() - 4) + QStringLiteral(".ivr");
        QFile embutido(QStringLiteral(":/reports/") + nome);
        if (!embutido.open(QIODevice::ReadOnly))
            throw ivelo::Exception(
                    QStringLiteral("O relatório %1 não foi encontrado na pasta Relatorios.")
                            .arg(Arquivo));
        rep.loadFromXml(embutido.readAll());
        // Loading replaced the layout's variables: the user's again.
        Local->VariaveisDoUsuario(rep);
    }
    // Set after either way of loading, since loading a layout replaces its variables. The report
    // takes expressions, so each value is quoted to be shown as text and not evaluated.
    for (const auto& [nome, valor] : Variaveis)
        rep.setVariableExpression(nome, report::quoted(valor));
}

void TFiltroRelatorio::Visualiza(report::Report& rep, const QString& Arquivo,
                                 const QList<QPair<QString, QString>>& Variaveis) {
    // Carrega throws when no layout is found, so no preview opens in that case.
    Carrega(rep, Arquivo, Variaveis);
    rep.showPreview();
}

void TFiltroRelatorio::CabecalhoPlanilha(excel::Worksheet& planilha, int Colunas,
                                         const QString& Titulo, const QStringList& Filtros) {
    planilha.setPaperSize(9);
    // Worksheet columns count from 1. The column styles are set before the cell styles, which then
    // refine the title and filter cells.
    for (int c = 1; c <= Colunas; ++c) {
        excel::Style& s = planilha.columnStyle(c);
        s.fontName = QStringLiteral("Tahoma");
        s.hAlign = excel::HAlign::Left;
    }
    planilha.setValue(1, 1, Titulo);
    excel::Style& t = planilha.style(1, 1);
    t.fontSize = 14;
    t.bold = true;
    for (int i = 0; i < Filtros.size(); ++i) {
        // The filters fill the rows right below the title: three of them take rows 2 to 4, so the
        // caller's table can start at row 5 or later.
        planilha.setValue(2 + i, 1, Filtros[i]);
        excel::Style& f = planilha.style(2 + i, 1);
        f.fontSize = 8;
        f.bold = true;
        f.italic = true;
    }
}

QString TFiltroRelatorio::TextoColuna(const report::Column& Coluna, const report::Value& Valor) {
    const report::Value v = report::columnValue(Coluna, Valor);
    // Dates are written in a fixed form, and a null date gives an empty text. Other kinds go
    // through the format of their column.
    if (Coluna.kind == report::ColumnKind::Date)
        return v.isNull() ? QString() : v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    return report::format::display(v, report::columnFormat(Coluna)).trimmed();
}

int TFiltroRelatorio::LinhasPlanilha(excel::Worksheet& planilha, int Linha,
                                     const report::Columns& Colunas,
                                     const report::DataSource& Dados, int De, int Ate) {
    // All fields are resolved before anything is written, so an unknown one throws while the sheet
    // is still untouched. It also saves a lookup by name for each cell.
    QList<int> indices;
    for (const report::Column& c : Colunas) {
        const int i = Dados.columnIndex(c.field);
        if (i < 0)
            throw ivelo::Exception(
                    QStringLiteral("O campo %1 não existe nos dados do relatório.").arg(c.field));
        indices << i;
    }
    for (qsizetype c = 0; c < Colunas.size(); ++c)
        Local->AddCabecalhoExcel(Linha, static_cast<int>(c) + 1, Colunas[c].heading, planilha);
    // Data starts right below the headings, and the value returned is the first free row. With
    // Linha 5, De 0 and Ate 3 over ten records, the headings go to row 5, the data to rows 6 to 8,
    // and 9 is returned.
    int linha = Linha + 1;
    // Ate is not included in the range. A negative value means up to the last record, and one past
    // the end is cut to the number of records.
    const int fim = Ate < 0 ? Dados.rowCount() : std::min(Ate, Dados.rowCount());
    for (int r = De; r < fim; ++r, ++linha) {
        for (qsizetype c = 0; c < Colunas.size(); ++c)
            CelulaPlanilha(planilha, linha, static_cast<int>(c) + 1, Colunas[c],
                           Dados.value(r, indices[c]));
    }
    return linha;
}

// Writes one value with the type its column declares, so that numbers and dates reach the sheet as
// such and not as text. A null number or date becomes an empty cell.
void TFiltroRelatorio::CelulaPlanilha(excel::Worksheet& planilha, int Linha, int Coluna,
                                      const report::Column& Declarada, const report::Value& Valor) {
    const report::Value v = report::columnValue(Declarada, Valor);
    QVariant celula;
    switch (Declarada.kind) {
    case report::ColumnKind::Money:
        // Money is finished here, null or not: the true flag sets it apart from the plain cells
        // written at the end.
        Local->AddConteudoExcel(Linha, Coluna,
                                v.isNull() ? QVariant() : QVariant(v.toMoney().toDouble()), true,
                                planilha);
        return;
    case report::ColumnKind::Integer: celula = v.isNull() ? QVariant() : QVariant(v.toInt()); break;
    case report::ColumnKind::Number:
        celula = v.isNull() ? QVariant() : QVariant(v.toDouble());
        break;
    case report::ColumnKind::Date: celula = v.isNull() ? QVariant() : QVariant(v.toDate()); break;
    case report::ColumnKind::DateTime:
        celula = v.isNull() ? QVariant() : QVariant(v.toDateTime());
        break;
    case report::ColumnKind::Text: celula = TextoColuna(Declarada, v); break;
    }
    // An empty number or date keeps its column's format for what is typed in it.
    if (celula.isNull() && Declarada.kind != report::ColumnKind::Text) {
        // Integers, dates and date-times have a format of their own. A plain number ends up with
        // an empty format text.
        const QString formato =
                Declarada.kind == report::ColumnKind::Integer    ? TGeralExcel::FormatoInteiro
                : Declarada.kind == report::ColumnKind::Date     ? TGeralExcel::FormatoData
                : Declarada.kind == report::ColumnKind::DateTime ? TGeralExcel::FormatoDataHora
                                                                 : QString();
        Local->AddConteudoExcel(Linha, Coluna, celula, formato, planilha);
        return;
    }
    Local->AddConteudoExcel(Linha, Coluna, celula, false, planilha);
}
