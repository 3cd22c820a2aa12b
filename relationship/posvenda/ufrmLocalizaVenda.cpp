#include "ufrmLocalizaVenda.h"
#include "core/CamposCadastro.h"
#include "core/DM.h"
#include "core/Local.h"
#include "platform/db/Dialect.h"
#include "platform/db/Query.h"
#include "platform/ui/RadioGroup.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
const QString TextoPesquisa = u":texto"_s;

// The condition of one option over the typed text, bound as :texto (the
// value to bind comes back in `valor`). Codes are numbers: a text that is no
// number finds nothing.
QString condicaoLocalizaVenda(int opcao, const QString& digitado, const db::Dialect& d,
                              QVariant& valor) {
    const QString texto = db::Dialect::searchText(digitado);
    auto numero = [&](const QString& coluna) {
        bool ok = false;
        const qint64 n = texto.trimmed().toLongLong(&ok);
        if (!ok) return u"1 = 0"_s;
        valor = n;
        return coluna + u" = "_s + TextoPesquisa;
    };
    valor = texto;
    switch (opcao) {
    case TfrmLocalizaVenda::CodigoVenda: return numero(u"V.cdVenda"_s);
    case TfrmLocalizaVenda::Nome: return d.contains(u"P.nmPessoa"_s, TextoPesquisa);
    case TfrmLocalizaVenda::CpfCnpj: return u"P.cdCPFCNPJ = "_s + TextoPesquisa;
    case TfrmLocalizaVenda::CodigoCliente:
        return d.startsWith(d.castText(u"P.cdPessoa"_s), TextoPesquisa);
    case TfrmLocalizaVenda::CodigoLoja: return numero(u"L.cdLoja"_s);
    default: return u"1 = 0"_s;
    }
}
} // namespace

TfrmLocalizaVenda::TfrmLocalizaVenda(QWidget* parent) : TfrmSimples(parent) {
    setObjectName(u"frmLocalizaVenda"_s);
    setWindowTitle(u"Localizar Venda"_s);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    qry = new db::Query(DM->ADOConnection1, this);
    qry->setObjectName(u"qry"_s);

    rgLocalizarPor = NovoCampo<RadioGroup>(this, "rgLocalizarPor", u"Localizar por"_s);
    rgLocalizarPor->setTitle(u"Localizar por:"_s);
    rgLocalizarPor->setColumns(5);
    rgLocalizarPor->setItems(
            {u"Código Venda"_s, u"Nome"_s, u"CPF/CNPJ"_s, u"Cód. Cliente"_s, u"Cód. Loja"_s});
    rgLocalizarPor->setItemIndex(CodigoVenda);
    edtPesquisa = NovoEdit(this, "edtPesquisa", u"Informação a ser pesquisada"_s);
    // Enter searches here instead of moving on.
    edtPesquisa->setProperty("EnterAsTab", false);
    btnLocaliza = NovoBotaoAcao(this, "btnLocaliza", u"Localiza"_s);
    lsvVendas = NovaLista(this, "lsvVendas", {u"Venda"_s, u"Cliente"_s, u"Loja"_s, u"CPF/CNPJ"_s});
    lsvVendas->setSelectionBehavior(QAbstractItemView::SelectRows);
    lsvVendas->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lsvVendas->setProperty("EnterAsTab", false);
    lsvVendas->header()->resizeSection(0, 70);
    lsvVendas->header()->resizeSection(1, 250);
    lsvVendas->header()->resizeSection(2, 180);
    lsvVendas->installEventFilter(this);

    auto* g = new QGridLayout;
    g->addWidget(rgLocalizarPor, 0, 0, 1, 2);
    Celula(g, 1, 0, u"Informação a ser pesquisada:"_s, edtPesquisa);
    g->addWidget(btnLocaliza, 3, 1);
    g->setColumnStretch(0, 1);
    auto* l = new QVBoxLayout(this);
    l->addLayout(g);
    l->addWidget(lsvVendas, 1);
    Liga(btnLocaliza, &QPushButton::clicked, &TfrmLocalizaVenda::Montaqry);
    Liga(edtPesquisa, &QLineEdit::returnPressed, &TfrmLocalizaVenda::Montaqry);
    Liga(lsvVendas, &QTreeWidget::itemDoubleClicked, &TfrmLocalizaVenda::Escolhe);
    resize(680, 420);
}

void TfrmLocalizaVenda::FormShow() {
    TfrmSimples::FormShow();
    edtPesquisa->setFocus();
}

bool TfrmLocalizaVenda::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lsvVendas && event->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(event)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            Evento([this] { Escolhe(); });
            return true;
        }
    }
    return TfrmSimples::eventFilter(watched, event);
}

void TfrmLocalizaVenda::Montaqry() {
    QVariant valor;
    const QString condicao = condicaoLocalizaVenda(rgLocalizarPor->ItemIndex(), edtPesquisa->text(),
                                                   DM->ADOConnection1->dialect(), valor);
    qry->Close();
    qry->Parameters.Clear();
    // Only the sales of the stores the user is linked to.
    qry->SQL.setText(u"SELECT V.idVenda, V.cdVenda, P.nmPessoa, L.nmLoja, "
                     "CASE WHEN V.flPessoaFisica = 1 THEN formatarCPF(P.cdCPFCNPJ) ELSE "
                     "formatarCNPJ(P.cdCPFCNPJ) END AS cdDocumento "
                     "FROM tbgVenda V "
                     "JOIN vwPessoa P ON P.idPessoa = V.idPessoa "
                     "JOIN tbgLoja L ON L.idLoja = V.idLoja "
                     "JOIN segUsuarioLoja UL ON UL.idLoja = V.idLoja AND UL.idPessoa = :usuario "
                     "WHERE "_s +
                     condicao + u" ORDER BY V.cdVenda, V.idVenda"_s);
    qry->ParamByName(u"usuario"_s).Value = Local->idUsuario;
    if (condicao.contains(TextoPesquisa)) qry->ParamByName(TextoPesquisa.mid(1)).Value = valor;
    Local->AbreConexao(*qry);
    lsvVendas->clear();
    for (qry->First(); !qry->Eof(); qry->Next()) {
        auto* it = new QTreeWidgetItem(lsvVendas,
                                       {qry->FieldByName(u"cdVenda"_s).AsString().trimmed(),
                                        qry->FieldByName(u"nmPessoa"_s).AsString().trimmed(),
                                        qry->FieldByName(u"nmLoja"_s).AsString().trimmed(),
                                        qry->FieldByName(u"cdDocumento"_s).AsString().trimmed()});
        it->setData(0, Qt::UserRole, qry->FieldByName(u"idVenda"_s).AsInteger());
    }
}

void TfrmLocalizaVenda::Escolhe() {
    QTreeWidgetItem* it = lsvVendas->currentItem();
    if (!it || !it->isSelected()) return;
    const int id = it->data(0, Qt::UserRole).toInt();
    if (!qry->Locate(u"idVenda"_s, id)) return;
    idVenda = id;
    cdVenda = qry->FieldByName(u"cdVenda"_s).AsInteger();
    setModalResult(mrOk);
}

QStringList TfrmLocalizaVenda::OpcoesDeBusca() const { return rgLocalizarPor->Items(); }

void TfrmLocalizaVenda::Busca(int opcao, const QString& texto) {
    rgLocalizarPor->setItemIndex(opcao);
    edtPesquisa->setText(texto);
    Montaqry();
}

int TfrmLocalizaVenda::Encontrados() const { return lsvVendas->topLevelItemCount(); }
