#include "ufrmConfirmaRecebimento.h"
#include "ufrmVisualizaProdutos.h"
#include "core/CamposCadastro.h"
#include "core/DM.h"
#include "core/Local.h"
#include "platform/db/Query.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const int PapelNotaRecebimento = Qt::UserRole;

// The receipts of the logged-in user's shops with their quantities; the
// caller adds the condition of its list (with the names it binds).
QString ConsultaRecebimentos(const QString& condicao) {
    return QStringLiteral(
                   "SELECT N.idNota, N.cdNota, F.nmRazaoSocial, U.nmUsuario, N.dtRegistro, "
                   "SUM(MP.qtProduto) AS qtProduto "
                   "FROM fisNotaFiscal N "
                   "JOIN segUsuarioLoja UL ON UL.idLoja = N.idLoja AND UL.idPessoa = :usuario "
                   "JOIN estMovimento M ON M.idNota = N.idNota "
                   "JOIN estMovimentoProduto MP ON MP.idMovimento = M.idMovimento "
                   "LEFT JOIN vwFornecedor F ON F.idPessoaJuridica = N.idEmitente "
                   "LEFT JOIN vwUsuario U ON U.idUsuario = N.idUsuarioVerifica "
                   "WHERE N.idUsuarioAutoriza IS NOT NULL AND ") +
           condicao +
           QStringLiteral(
                   " GROUP BY N.idNota, N.cdNota, F.nmRazaoSocial, U.nmUsuario, N.dtRegistro ");
}

QTreeWidgetItem* NovaLinhaRecebimento(QTreeWidget* lista, db::Query& q) {
    auto* i = new QTreeWidgetItem(lista);
    i->setText(TfrmConfirmaRecebimento::colNota,
               q.FieldByName(QStringLiteral("cdNota")).AsString().trimmed());
    i->setText(TfrmConfirmaRecebimento::colEmitente,
               q.FieldByName(QStringLiteral("nmRazaoSocial")).AsString().trimmed());
    i->setText(TfrmConfirmaRecebimento::colQtd,
               QString::number(q.FieldByName(QStringLiteral("qtProduto")).AsLargeInt()));
    i->setData(TfrmConfirmaRecebimento::colNota, PapelNotaRecebimento,
               q.FieldByName(QStringLiteral("idNota")).AsInteger());
    return i;
}

} // namespace

TfrmConfirmaRecebimento::TfrmConfirmaRecebimento(QWidget* parent) : TfrmSimples(parent) {
    setObjectName(QStringLiteral("frmConfirmaRecebimento"));
    setWindowTitle(QStringLiteral("Confirmação de Recebimento"));
    setTag(TfrmVisualizaProdutos::OpConfirmaRemessa);
    auto* layout = new QVBoxLayout(this);

    layout->addWidget(NovoTitulo(this, QStringLiteral("RECEBIMENTOS PENDENTES")));
    lsvRecebimentosPendentes = NovaLista(
            this, "lsvRecebimentosPendentes",
            {QStringLiteral("Nº da Nota"), QStringLiteral("Emitente"), QStringLiteral("QTD")});
    Liga(lsvRecebimentosPendentes, &QTreeWidget::itemDoubleClicked, [this] { AbreRecebimento(); });
    layout->addWidget(lsvRecebimentosPendentes, 1);

    layout->addWidget(NovoTitulo(this, QStringLiteral("RECEBIMENTOS CONFIRMADOS")));
    auto* busca = new QHBoxLayout;
    bedtBusca = NovoEdit(this, "bedtBusca", QStringLiteral("Buscar por Nota Fiscal ..."), 50);
    bedtBusca->setPlaceholderText(QStringLiteral("Buscar por Nota Fiscal ..."));
    bedtBusca->setProperty("EnterAsTab", false);
    Liga(bedtBusca, &QLineEdit::returnPressed,
         [this] { MontaConfirmados(bedtBusca->text().trimmed()); });
    btnBuscar = NovoBotao(this, "btnBuscar", QStringLiteral("Buscar"), QStringLiteral("Buscar"));
    Liga(btnBuscar, &QToolButton::clicked,
         [this] { MontaConfirmados(bedtBusca->text().trimmed()); });
    btnReimprimir = NovoBotao(this, "btnReimprimir", QStringLiteral("Reimprimir"),
                              QStringLiteral("Reimprimir"));
    Liga(btnReimprimir, &QToolButton::clicked, [this] { Reimprimir(); });
    busca->addWidget(bedtBusca, 1);
    busca->addWidget(btnBuscar);
    busca->addWidget(btnReimprimir);
    layout->addLayout(busca);

    lsvRecebimentosConfirmados = NovaLista(
            this, "lsvRecebimentosConfirmados",
            {QStringLiteral("Nº da Nota"), QStringLiteral("Emitente"), QStringLiteral("QTD"),
             QStringLiteral("Confirmação"), QStringLiteral("Usuário")});
    lsvRecebimentosConfirmados->setContextMenuPolicy(Qt::CustomContextMenu);
    pmnConfirmados = new QMenu(this);
    pmnConfirmados->setObjectName(QStringLiteral("pmnConfirmados"));
    QAction* reimprimir = pmnConfirmados->addAction(QStringLiteral("Reimprimir"));
    reimprimir->setObjectName(QStringLiteral("mniReimprimir"));
    Liga(reimprimir, &QAction::triggered, [this] { Reimprimir(); });
    connect(lsvRecebimentosConfirmados, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) {
                pmnConfirmados->popup(lsvRecebimentosConfirmados->viewport()->mapToGlobal(p));
            });
    layout->addWidget(lsvRecebimentosConfirmados, 1);
    resize(760, 560);

    MontaQry();
    MontaConfirmados(bedtBusca->text().trimmed());
}

void TfrmConfirmaRecebimento::FormKeyDown(QKeyEvent* e) {
    if (focusWidget() == lsvRecebimentosPendentes) {
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            e->accept();
            Evento([this] { AbreRecebimento(); });
            return;
        }
        if (e->key() == Qt::Key_F5) {
            e->accept();
            Evento([this] { MontaQry(); });
            return;
        }
    }
    TfrmSimples::FormKeyDown(e);
}

void TfrmConfirmaRecebimento::MontaQry() {
    db::Query q(DM->ADOConnection1);
    q.SQL.setText(ConsultaRecebimentos(QStringLiteral("N.idUsuarioVerifica IS NULL")));
    q.ParamByName(QStringLiteral("usuario")).Value = Local->idUsuario;
    Local->AbreConexao(q);
    lsvRecebimentosPendentes->clear();
    for (q.First(); !q.Eof(); q.Next()) NovaLinhaRecebimento(lsvRecebimentosPendentes, q);
}

void TfrmConfirmaRecebimento::MontaConfirmados(const QString& digitado) {
    // The note's number as typed, "%" and "_" included, no wildcard added; always bound.
    const QString texto = db::Dialect::searchText(digitado);
    QString condicao = QStringLiteral("N.idUsuarioVerifica IS NOT NULL");
    if (!texto.isEmpty())
        condicao += QStringLiteral(" AND ") +
                    DM->ADOConnection1->dialect().likeAsTyped(QStringLiteral("N.cdNota"),
                                                              QStringLiteral(":texto"));
    db::Query q(DM->ADOConnection1);
    // The latest confirmed notes when more match.
    q.SQL.setText(ConsultaRecebimentos(condicao) +
                  QStringLiteral("ORDER BY N.idNota DESC LIMIT %1").arg(MaximoConfirmados));
    q.ParamByName(QStringLiteral("usuario")).Value = Local->idUsuario;
    if (!texto.isEmpty()) q.ParamByName(QStringLiteral("texto")).Value = texto;
    Local->AbreConexao(q);
    lsvRecebimentosConfirmados->clear();
    for (q.First(); !q.Eof(); q.Next()) {
        QTreeWidgetItem* i = NovaLinhaRecebimento(lsvRecebimentosConfirmados, q);
        i->setText(colConfirmacao, q.FieldByName(QStringLiteral("dtRegistro"))
                                           .AsDateTime()
                                           .toString(QStringLiteral("dd/MM/yyyy")));
        i->setText(colUsuario, q.FieldByName(QStringLiteral("nmUsuario")).AsString().trimmed());
    }
}

void TfrmConfirmaRecebimento::Busca(int, const QString& texto) {
    bedtBusca->setText(texto);
    btnBuscar->click();
}

int TfrmConfirmaRecebimento::Encontrados() const {
    return lsvRecebimentosConfirmados->topLevelItemCount();
}

void TfrmConfirmaRecebimento::AbreRecebimento() {
    QTreeWidgetItem* i = lsvRecebimentosPendentes->currentItem();
    if (!i) return;
    {
        TfrmVisualizaProdutos form(this);
        form.idNota = i->data(colNota, PapelNotaRecebimento).toInt();
        Local->ShowModal(form);
    }
    MontaQry();
}

void TfrmConfirmaRecebimento::Reimprimir() {
    QTreeWidgetItem* i = lsvRecebimentosConfirmados->currentItem();
    if (!i) {
        Local->MSG_OK(QStringLiteral("Nenhum registro selecionado!"));
        return;
    }
    TfrmVisualizaProdutos form(this);
    form.idNota = i->data(colNota, PapelNotaRecebimento).toInt();
    form.MontaRelatorio();
}
