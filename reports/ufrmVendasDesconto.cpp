/*
 * Lists one store's sales in a period whose fiscal coupon status is 0 and sets their original
 * value against the value after the recorded discount. A store code, typed or picked in the store
 * form, goes through localizaLoja, which sets idLoja; btnBuscarClick then runs the query, copies
 * its rows into Registros and has preencheLista draw them and add up the two totals. The search
 * needs idLoja to belong to the code in the field, so a code changed since the last lookup is
 * looked up first. Header clicks reorder the drawn items without a new query, using the sort keys
 * preencheLista leaves in them.
 */
#include "ufrmVendasDesconto.h"
#include "SqlRelatorios.h"
#include "core/DM.h"
#include "core/FiltroRelatorio.h"
#include "core/FormRegistry.h"
#include "core/ufrmCad_SP.h"
#include "core/Local.h"
#include "platform/ui/NumericEdits.h"
#include "platform/ui/Regional.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cmath>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The sales of the store and period with their coupon's status (that of the
// coupon with the highest number; a number that is no number never fails
// the search and ranks below every number), their value and how many of
// their payment lines went through a card machine; only those without a
// valid coupon (status 0) are kept, with their discount when recorded.
QString sqlVendasSemCupom(const db::Dialect& d) {
    // Used twice in the ORDER BY below: its null test sends coupons without a number to the end,
    // then the number ranks the others from high to low, with the highest idCupomFiscal breaking
    // ties. A sale with no coupon gives no row there, and COALESCE turns that into status 0, so
    // the sale is kept.
    const QString numero = relatorios::InteiroSeDigitos(d, u"C.cdCupomFiscal"_s);
    // Without a recorded discount the final value falls back to ValorVenda, so the sale weighs the
    // same in both totals. A recorded discount decides nnImagem before the card count is looked
    // at; its values 0, 1 and 2 must stay in step with enum Imagem and with the icon table in
    // preencheLista.
    return u"SELECT T.idVenda, T.cdVenda, T.dtVenda, T.nmPessoa, T.ValorVenda, "
           "COALESCE(VD.prDesconto, 0) AS prDesconto, COALESCE(VD.vlVenda, T.ValorVenda) AS "
           "vlVendaFinal, "
           "CASE WHEN VD.idVenda IS NOT NULL THEN 0 WHEN T.QtdCartao = 0 THEN 1 ELSE 2 END AS "
           "nnImagem "
           "FROM (SELECT V.idVenda, V.cdVenda, V.dtVenda, V.idLoja, L.nmLoja, V.idPessoa, "
           "P.nmPessoa, V.idUsuario, "
           "UPPER(U.NomeEUsuario) AS nmUsuario, "
           "COALESCE((SELECT C.idStatusCupomFiscal FROM fisCupomFiscal C WHERE C.idVenda = V.idVenda ORDER BY CASE WHEN "_s +
           numero + u" IS NULL THEN 1 ELSE 0 END, "_s + numero +
           u" DESC, C.idCupomFiscal DESC LIMIT 1), 0) AS idStatusCupomFiscal, "
           "VV.vlTotaProdutos - VV.vlDesconto AS ValorVenda, "
           "(SELECT COUNT(*) FROM tbgVendaFormaPagamento VP "
           " JOIN finFormaPagamento FP ON FP.idFormaPagamento = VP.idFormaPagamento "
           " JOIN finMaquineta M ON M.idMaquineta = VP.idMaquineta WHERE VP.idVenda = V.idVenda) "
           "AS QtdCartao "
           "FROM tbgVenda V "
           "JOIN vwDetalhamentoVenda VV ON VV.idVenda = V.idVenda "
           "JOIN vwUsuario U ON U.idUsuario = V.idUsuario "
           "JOIN vwPessoa P ON P.idPessoa = V.idPessoa "
           "JOIN tbgLoja L ON L.idLoja = V.idLoja "
           "WHERE V.idLoja = :idLoja AND V.dtVenda >= :dtInicio AND V.dtVenda < :dtFimMaisUm) T "
           "LEFT JOIN vwSegVendaDesconto VD ON VD.idVenda = T.idVenda "
           "WHERE T.idStatusCupomFiscal = 0 ORDER BY T.dtVenda, T.idVenda"_s;
}

// The sign comes from the raw amount and the digits from its magnitude, so the minus stands before
// the currency sign: -12.50 gives "-R$ " followed by the formatted 12.50.
QString moedaDesconto(const Currency& c) {
    const QString n = regional::formatGrouped(std::abs(c.toDouble()), 2);
    return (c.raw() < 0 ? u"-R$ "_s : u"R$ "_s) + n;
}

// A list line that sorts by what its cells stand for: amounts and the
// percentage as numbers, the date as a date, the code as a number, the
// customer as text regardless of case.
class ItemVendaDesconto : public QTreeWidgetItem {
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    // Compares the UserRole keys when both cells have one, so R$ 9,00 sorts before R$ 10,00, which
    // as text would come first. The customer and image columns carry no such key and fall through
    // to their text.
    bool operator<(const QTreeWidgetItem& outro) const override {
        const int coluna = treeWidget() ? treeWidget()->sortColumn() : 0;
        const QVariant a = data(coluna, Qt::UserRole), b = outro.data(coluna, Qt::UserRole);
        if (a.isValid() && b.isValid()) {
            // Dates need their own branch because the other keys, raw amounts and the sale code,
            // are compared as 64-bit integers.
            if (a.typeId() == QMetaType::QDateTime) return a.toDateTime() < b.toDateTime();
            return a.toLongLong() < b.toLongLong();
        }
        return text(coluna).compare(outro.text(coluna), Qt::CaseInsensitive) < 0;
    }
};

} // namespace

TfrmVendasDesconto::TfrmVendasDesconto(QWidget* parent) : TfrmSimples(parent) {
    setObjectName(u"frmVendasDesconto"_s);
    setWindowTitle(u"Monitoramento de Vendas - Desconto"_s);
    iedtCdLoja = new TIntegerEdt(this);
    iedtCdLoja->setObjectName(u"iedtCdLoja"_s);
    edtLoja = new QLineEdit(this);
    edtLoja->setObjectName(u"edtLoja"_s);
    edtLoja->setEnabled(false);
    SpeedButton3 = new QToolButton(this);
    SpeedButton3->setObjectName(u"SpeedButton3"_s);
    SpeedButton3->setText(u"..."_s);
    TDefinicaoPeriodo periodo;
    periodo.NomeInicio = u"dedtIni"_s;
    periodo.NomeFim = u"dedtFim"_s;
    // The period's own captions are emptied because the grid below puts a single "Data de Emissão"
    // label beside both pickers.
    periodo.RotuloInicio.clear();
    periodo.RotuloFim.clear();
    periodo.Controle = TControlePeriodo::Seletor;
    periodo.Padrao = TPadraoPeriodo::MesCorrente;
    Periodo = new TCampoPeriodo(periodo, this);
    dedtIni = Periodo->dtpInicio;
    dedtFim = Periodo->dtpFim;
    btnBuscar = new QPushButton(u"Buscar"_s, this);
    btnBuscar->setObjectName(u"btnBuscar"_s);
    lsvRegistros = new QTreeWidget(this);
    lsvRegistros->setObjectName(u"lsvRegistros"_s);
    lsvRegistros->setRootIsDecorated(false);
    lsvRegistros->setSelectionBehavior(QAbstractItemView::SelectRows);
    lsvRegistros->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The titles follow the order of enum Coluna; a column added or moved in one must be changed
    // in the other.
    lsvRegistros->setHeaderLabels({u" "_s, u"Código"_s, u"Data Venda"_s, u"Cliente"_s,
                                   u"Sub-Total Origem"_s, u"Sub-Total Final"_s, u"Desconto(%)"_s});
    // Automatic sorting stays off in this list, so the header has to be made clickable explicitly
    // for sectionClicked to reach lsvRegistrosColumnClick.
    lsvRegistros->header()->setSectionsClickable(true);
    lblTotalOrigem = new QLabel(u"TOTAL:"_s, this);
    lblTotalOrigem->setObjectName(u"lblTotalOrigem"_s);
    lblTotalFinal = new QLabel(u"TOTAL:"_s, this);
    lblTotalFinal->setObjectName(u"lblTotalFinal"_s);

    auto* filtros = new QGridLayout;
    filtros->addWidget(new QLabel(u"Cód:"_s, this), 0, 0);
    filtros->addWidget(iedtCdLoja, 0, 1);
    filtros->addWidget(new QLabel(u"Loja:"_s, this), 0, 2);
    filtros->addWidget(edtLoja, 0, 3);
    filtros->addWidget(SpeedButton3, 0, 4);
    filtros->addWidget(new QLabel(u"Data de Emissão"_s, this), 1, 0, 1, 2);
    filtros->addWidget(Periodo, 1, 2, 1, 2);
    filtros->addWidget(btnBuscar, 1, 4);
    filtros->setColumnStretch(3, 1);
    auto* totais = new QHBoxLayout;
    totais->addStretch();
    totais->addWidget(lblTotalOrigem);
    totais->addSpacing(24);
    totais->addWidget(lblTotalFinal);
    auto* l = new QVBoxLayout(this);
    l->addLayout(filtros);
    l->addWidget(lsvRegistros, 1);
    l->addLayout(totais);

    Liga(iedtCdLoja, &QLineEdit::returnPressed, &TfrmVendasDesconto::iedtCdLojaKeyDown);
    Liga(SpeedButton3, &QToolButton::clicked, &TfrmVendasDesconto::SpeedButton3Click);
    Liga(btnBuscar, &QPushButton::clicked, &TfrmVendasDesconto::btnBuscarClick);
    Liga(lsvRegistros->header(), &QHeaderView::sectionClicked,
         [this](int coluna) { lsvRegistrosColumnClick(coluna); });
    resize(820, 520);
}

void TfrmVendasDesconto::FormShow() {
    TfrmSimples::FormShow();
    // The pickers get their default dates here rather than in the constructor, worked out from
    // Local's dtServidor.
    Periodo->AplicaPadrao(Local->dtServidor.date());
}

// Only a store of the user's is taken, whether typed or picked.
void TfrmVendasDesconto::localizaLoja() {
    // Emptied before the lookup, so rows found for the previous store do not stay listed beside
    // another store's name.
    lsvRegistros->clear();
    db::Query q(DM->ADOConnection1);
    q.SQL.setText(u"SELECT L.idLoja, L.nmLoja FROM vwLoja L JOIN segUsuarioLoja UL ON UL.idLoja = "
                  u"L.idLoja "
                  "WHERE L.cdLoja = :cdLoja AND UL.idPessoa = :usuario"_s);
    q.ParamByName(u"cdLoja"_s).Value = iedtCdLoja->Valor();
    q.ParamByName(u"usuario"_s).Value = Local->idUsuario;
    Local->AbreConexao(q);
    // Remembered for a failed lookup too. Searching again with the same unknown code then skips
    // the lookup and stops at the idLoja check in btnBuscarClick.
    m_cdLojaLocalizada = iedtCdLoja->Valor();
    if (q.IsEmpty()) {
        idLoja = 0;
        edtLoja->clear();
        Local->MSG_OK(u"Nenhuma Loja com esse código foi encontrada!"_s);
        iedtCdLoja->setFocus();
        return;
    }
    idLoja = q.FieldByName(u"idLoja"_s).AsInteger();
    edtLoja->setText(q.FieldByName(u"nmLoja"_s).AsString().trimmed());
    dedtIni->setFocus();
}

void TfrmVendasDesconto::iedtCdLojaKeyDown() { localizaLoja(); }

void TfrmVendasDesconto::SpeedButton3Click() {
    // The store registration belongs to an earlier library: reached by name.
    std::unique_ptr<QWidget> w(FormRegistry::instance().create(u"TfrmCadLoja"_s));
    // The registry hands back a plain QWidget, so a null or a form of another class ends the click
    // here. The unique_ptr keeps ownership; f and its QRY are valid only until this method
    // returns.
    auto* f = dynamic_cast<TfrmCad_SP*>(w.get());
    if (!f) return;
    f->OcultarBarraSuperior();
    f->Secundaria = true;
    if (Local->ShowModal(*f) != mrOk || !f->QRY->Active() || f->QRY->IsEmpty()) return;
    // Setting the value does not press Enter in the field, so the lookup is called directly; it
    // also applies the user's store check to the picked code.
    iedtCdLoja->setValor(f->QRY->FieldByName(u"cdLoja"_s).AsInteger());
    localizaLoja();
}

void TfrmVendasDesconto::btnBuscarClick() {
    // Covers a code typed without pressing Enter. When the lookup fails it has already shown its
    // message, so the search ends without a second one.
    if (iedtCdLoja->Valor() != m_cdLojaLocalizada) {
        localizaLoja();
        if (idLoja <= 0) return;
    }
    if (idLoja <= 0) {
        Local->MSG_OK(u"Informe uma loja para realizar a busca!"_s);
        iedtCdLoja->setFocus();
        return;
    }
    // The pickers always hold a date, so the period needs no further check.
    db::Query q(DM->ADOConnection1);
    q.SQL.setText(sqlVendasSemCupom(DM->ADOConnection1->dialect()));
    q.ParamByName(u"idLoja"_s).Value = idLoja;
    // Supplies the limits dtInicio and dtFimMaisUm named in the SQL. The upper one is exclusive,
    // so a sale stamped exactly at dtFimMaisUm is left out.
    Periodo->Le()->Vincula(q);
    Local->AbreConexao(q);
    Registros.clear();
    // The braces fill Registro by position, so the fields read here must keep the order in which
    // the struct declares them.
    for (q.First(); !q.Eof(); q.Next())
        Registros.push_back({q.FieldByName(u"idVenda"_s).AsInteger(),
                             q.FieldByName(u"cdVenda"_s).AsLargeInt(),
                             q.FieldByName(u"dtVenda"_s).AsDateTime(),
                             q.FieldByName(u"nmPessoa"_s).AsString().trimmed(),
                             q.FieldByName(u"ValorVenda"_s).AsCurrency(),
                             q.FieldByName(u"vlVendaFinal"_s).AsCurrency(),
                             q.FieldByName(u"prDesconto"_s).AsCurrency(),
                             q.FieldByName(u"nnImagem"_s).AsInteger()});
    preencheLista();
}

void TfrmVendasDesconto::preencheLista() {
    // Indexed by nnImagem, in the order of enum Imagem; the range check in the loop keeps other
    // values from reading past the three entries and leaves those rows without an icon.
    static const QStyle::StandardPixmap Imagens[] = {
            QStyle::SP_DialogApplyButton, QStyle::SP_DialogCancelButton, QStyle::SP_DriveFDIcon};
    // Rows keep the query's order, by date and then idVenda, until a header is clicked.
    lsvRegistros->setSortingEnabled(false);
    lsvRegistros->clear();
    Currency origem, final;
    for (const Registro& r : Registros) {
        auto* item = new ItemVendaDesconto(lsvRegistros);
        item->setText(ColImagem, u" "_s);
        // Kept in UserRole + 1 because a value in UserRole would become this column's sort key.
        item->setData(ColImagem, Qt::UserRole + 1, r.idVenda);
        if (r.nnImagem >= 0 && r.nnImagem < 3)
            item->setIcon(ColImagem, style()->standardIcon(Imagens[r.nnImagem]));
        item->setText(ColCodigo, QString::number(r.cdVenda));
        item->setData(ColCodigo, Qt::UserRole, r.cdVenda);
        item->setText(ColData, r.dtVenda.toString(u"dd/MM/yyyy hh:mm"_s));
        item->setData(ColData, Qt::UserRole, r.dtVenda);
        item->setText(ColCliente, r.nmPessoa);
        item->setText(ColOrigem, moedaDesconto(r.ValorVenda));
        item->setData(ColOrigem, Qt::UserRole, static_cast<qlonglong>(r.ValorVenda.raw()));
        item->setText(ColFinal, moedaDesconto(r.vlVendaFinal));
        item->setData(ColFinal, Qt::UserRole, static_cast<qlonglong>(r.vlVendaFinal.raw()));
        item->setText(ColDesconto, regional::formatGrouped(r.prDesconto.toDouble(), 2));
        item->setData(ColDesconto, Qt::UserRole, static_cast<qlonglong>(r.prDesconto.raw()));
        // Two sales of 100.00 and 50.00, the first reduced to 90.00, add up to 150.00 as origin
        // and 140.00 as new total.
        origem += r.ValorVenda;
        final += r.vlVendaFinal;
    }
    lblTotalOrigem->setText(u"TOTAL ORIGEM: "_s + moedaDesconto(origem));
    lblTotalFinal->setText(u"TOTAL NOVO: "_s + moedaDesconto(final));
}

// A second click on the same column reverses the order, while another column starts ascending:
// clicking Cliente twice gives A to Z, then Z to A.
void TfrmVendasDesconto::lsvRegistrosColumnClick(int coluna) {
    if (coluna == ColIndex) {
        OrdAsc = !OrdAsc;
    } else {
        ColIndex = coluna;
        OrdAsc = true;
    }
    lsvRegistros->sortItems(ColIndex, OrdAsc ? Qt::AscendingOrder : Qt::DescendingOrder);
}
