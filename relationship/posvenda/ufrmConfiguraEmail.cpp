#include "ufrmConfiguraEmail.h"
#include "core/CamposCadastro.h"
#include "core/DM.h"
#include "core/Local.h"
#include "platform/db/Query.h"
#include "platform/db/StoredProc.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
constexpr int TamanhoIdentificacaoEmail = 200;
constexpr int TamanhoEnderecoEmail = 250;
// Who may change where the dissatisfaction reports go; checked at each write.
constexpr int OperacaoConfiguraEmail = 100000145;

bool PermiteEmail(const QString& acao) {
    if (Local->PossuiOperacao(OperacaoConfiguraEmail)) return true;
    Local->MSG_OK(QStringLiteral("Sem permissão para %1 nesta janela!").arg(acao));
    return false;
}
} // namespace

TfrmConfiguraEmail::TfrmConfiguraEmail(QWidget* parent) : TfrmSimples(parent) {
    setObjectName(u"frmConfiguraEmail"_s);
    setWindowTitle(u"Configuração do envio do feedback"_s);
    edtIdentificacao =
            NovoEdit(this, "edtIdentificacao", u"Identificação"_s, TamanhoIdentificacaoEmail);
    edtEmail = NovoEdit(this, "edtEmail", u"Email"_s, TamanhoEnderecoEmail);
    btnAdicionar = NovoBotaoAcao(this, "btnAdicionar", u"Adicionar"_s);
    lsvEmails = NovaLista(this, "lsvEmails", {u"Identificação"_s, u"Email"_s});
    lsvEmails->setSelectionBehavior(QAbstractItemView::SelectRows);
    lsvEmails->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lsvEmails->header()->resizeSection(0, 220);
    lsvEmails->installEventFilter(this);

    auto* g = new QGridLayout;
    Celula(g, 0, 0, u"Identificação:"_s, edtIdentificacao);
    Celula(g, 0, 1, u"Email:"_s, edtEmail);
    g->addWidget(btnAdicionar, 1, 2, Qt::AlignBottom);
    g->setColumnStretch(1, 1);
    auto* l = new QVBoxLayout(this);
    l->addLayout(g);
    l->addWidget(lsvEmails, 1);
    l->addWidget(new QLabel(u"Pressione DELETE para remover um registro"_s, this));
    Liga(btnAdicionar, &QPushButton::clicked, &TfrmConfiguraEmail::btnAdicionarClick);
    resize(620, 400);
}

void TfrmConfiguraEmail::FormShow() {
    TfrmSimples::FormShow();
    MontaQry();
}

bool TfrmConfiguraEmail::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lsvEmails && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        Evento([this] { Remover(); });
        return true;
    }
    return TfrmSimples::eventFilter(watched, event);
}

void TfrmConfiguraEmail::MontaQry() {
    db::Query q(DM->ADOConnection1);
    q.SQL.setText(
            u"SELECT idScriptEmail, dsIdentificacao, dsEmail FROM comScriptEmail ORDER BY idScriptEmail"_s);
    Local->AbreConexao(q);
    lsvEmails->clear();
    for (q.First(); !q.Eof(); q.Next()) {
        auto* it = new QTreeWidgetItem(lsvEmails,
                                       {q.FieldByName(u"dsIdentificacao"_s).AsString().trimmed(),
                                        q.FieldByName(u"dsEmail"_s).AsString()});
        it->setData(0, Qt::UserRole, q.FieldByName(u"idScriptEmail"_s).AsInteger());
    }
}

bool TfrmConfiguraEmail::AdicionaEmail() {
    db::StoredProc sp(DM->ADOConnection1, u"SPIcomScriptEmail"_s);
    sp.ParamByName(u"@idScriptEmail"_s).Direction = db::ParamDirection::InputOutput;
    sp.ParamByName(u"@dsIdentificacao"_s).Value = TGeral::RetornaNulo(edtIdentificacao->text());
    sp.ParamByName(u"@dsEmail"_s).Value = TGeral::RetornaNulo(edtEmail->text());
    sp.ExecProc();
    return sp.Sucesso();
}

bool TfrmConfiguraEmail::RemoveEmail() {
    QTreeWidgetItem* it = lsvEmails->currentItem();
    db::StoredProc sp(DM->ADOConnection1, u"SPDcomScriptEmail"_s);
    sp.ParamByName(u"@idScriptEmail"_s).Value = it->data(0, Qt::UserRole).toInt();
    sp.ExecProc();
    return sp.Sucesso();
}

void TfrmConfiguraEmail::btnAdicionarClick() {
    if (edtIdentificacao->text().trimmed().isEmpty()) {
        RecusaCampo(u"Informe uma identificação para o registro!"_s, edtIdentificacao, true);
        return;
    }
    if (edtEmail->text().trimmed().isEmpty()) {
        RecusaCampo(u"Informe o endereço de email!"_s, edtEmail, true);
        return;
    }
    if (!TGeral::ValidaEmail(edtEmail->text().trimmed())) {
        RecusaCampo(u"O email informado é inválido!"_s, edtEmail, true);
        return;
    }
    if (!PermiteEmail(u"Incluir"_s)) return;
    if (!AdicionaEmail()) {
        Local->MSG_OK(u"Erro ao gravar!"_s, true);
        return;
    }
    edtIdentificacao->clear();
    edtEmail->clear();
    MontaQry();
}

void TfrmConfiguraEmail::Remover() {
    QTreeWidgetItem* it = lsvEmails->currentItem();
    if (!it || !it->isSelected()) {
        Local->MSG_OK(u"Nenhum email selecionado!"_s, true);
        return;
    }
    if (!PermiteEmail(u"Excluir"_s)) return;
    if (Local->MSG_SIM_NAO(u"Tem certeza que deseja remover o email selecionado ?"_s) != mrYes)
        return;
    if (!RemoveEmail()) {
        Local->MSG_OK(u"Erro ao remover!"_s, true);
        return;
    }
    edtIdentificacao->clear();
    edtEmail->clear();
    MontaQry();
}
