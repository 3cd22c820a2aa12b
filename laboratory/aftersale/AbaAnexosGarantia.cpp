#include "AbaAnexosGarantia.h"
#include "ufrmVisualizaArquivo.h"
#include "core/DM.h"
#include "core/DialogSeam.h"
#include "core/Local.h"
#include "core/ModalResult.h"

#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace garantias;

namespace {
const QString MsgOcupado = u"O sistema está processando arquivos em anexo. Por favor aguarde."_s;

QString erro(const std::exception& e) { return u"ERRO: "_s + ivelo::exceptionMessage(e); }
} // namespace

TAbaAnexosGarantia::TAbaAnexosGarantia(QWidget* parent) : QWidget(parent) {
    setObjectName(u"tsAnexos"_s);
    AbreVisualizador = [this](const QString& url) {
        auto* v = new TfrmVisualizaArquivo(window());
        v->setWindowFlag(Qt::Window);
        v->setAttribute(Qt::WA_DeleteOnClose);
        v->URLArquivo = url;
        v->show();
    };
    CriaPortal = [] { return anexos::Portal(); };

    lblTitulo = new QLabel(u"ANEXOS DA SOLICITAÇÃO"_s, this);
    lblTitulo->setObjectName(u"lblTitulo"_s);
    QFont f = lblTitulo->font();
    f.setBold(true);
    lblTitulo->setFont(f);
    lblDica = new QLabel(u"Duplo clique para baixar"_s, this);
    lblDica->setObjectName(u"lblDica"_s);
    btnAnexo = new QPushButton(u"Anexar"_s, this);
    btnAnexo->setObjectName(u"btnAnexo"_s);
    btnAnexoRemove = new QPushButton(u"Excluir"_s, this);
    btnAnexoRemove->setObjectName(u"btnAnexoRemove"_s);
    TGeral::setTag(btnAnexoRemove, OpExcluir);
    pbTransferencia = new QProgressBar(this);
    pbTransferencia->setObjectName(u"pbTransferencia"_s);
    pbTransferencia->setVisible(false);

    lvDocumentos = new QTreeWidget(this);
    lvDocumentos->setObjectName(u"lvDocumentos"_s);
    lvDocumentos->setHeaderLabels({u"Nome do arquivo"_s, u"Tamanho"_s, u"Data"_s, u"Usuário"_s});
    lvDocumentos->setRootIsDecorated(false);
    lvDocumentos->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lvDocumentos->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvDocumentos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvDocumentos->setColumnWidth(cNome, 320);
    lvDocumentos->setToolTip(
            u"Duplo Clique   --> Visualizar Arquivo\nTecla F1         --> Visualizar Arquivo\n"
            "Tecla F2         --> Baixar Arquivo\nBotão Direito  --> Opções Disponíveis"_s);
    lvDocumentos->installEventFilter(this);
    lvDocumentos->setContextMenuPolicy(Qt::CustomContextMenu);
    pmnDocumentos = new QMenu(this);
    pmnDocumentos->setObjectName(u"pmnDocumentos"_s);
    QAction* visualizar = pmnDocumentos->addAction(u"Visualizar"_s);
    QAction* baixar = pmnDocumentos->addAction(u"Baixar"_s);

    auto* botoes = new QHBoxLayout;
    botoes->addWidget(lblTitulo);
    botoes->addStretch();
    botoes->addWidget(pbTransferencia);
    botoes->addWidget(btnAnexo);
    botoes->addWidget(btnAnexoRemove);
    auto* l = new QVBoxLayout(this);
    l->addLayout(botoes);
    l->addWidget(lvDocumentos, 1);
    l->addWidget(lblDica);

    // Each handler's failure reaches the user the way every handler's does.
    auto liga = [this](auto* emissor, auto sinal, std::function<void()> f) {
        connect(emissor, sinal, this, [f] {
            try {
                f();
            } catch (const std::exception& e) {
                TfrmSimples::TrataExcecao(e);
            }
        });
    };
    liga(btnAnexo, &QPushButton::clicked, [this] { btnAnexoClick(); });
    liga(btnAnexoRemove, &QPushButton::clicked, [this] { btnAnexoRemoveClick(); });
    liga(lvDocumentos, &QTreeWidget::itemDoubleClicked, [this] { Visualiza(true); });
    liga(visualizar, &QAction::triggered, [this] { Visualiza(false); });
    liga(baixar, &QAction::triggered, [this] { Baixa(); });
    connect(lvDocumentos, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        pmnDocumentos->popup(lvDocumentos->viewport()->mapToGlobal(p));
    });
}

void TAbaAnexosGarantia::setSolicitacao(int idSolicitacao) {
    m_idSolicitacao = idSolicitacao;
    Lista();
}

void TAbaAnexosGarantia::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (!FTPEmProcesso) Lista();
}

bool TAbaAnexosGarantia::eventFilter(QObject* o, QEvent* e) {
    if (o == lvDocumentos && e->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(e)->key();
        if (tecla == Qt::Key_F1 || tecla == Qt::Key_F2) {
            try {
                tecla == Qt::Key_F1 ? Visualiza(false) : Baixa();
            } catch (const std::exception& ex) {
                TfrmSimples::TrataExcecao(ex);
            }
            return true;
        }
    }
    return QWidget::eventFilter(o, e);
}

void TAbaAnexosGarantia::Lista() {
    lvDocumentos->clear();
    if (m_idSolicitacao <= 0) return;
    for (const anexos::Anexo& a : anexos::Lista(*DM->ADOConnection1, m_idSolicitacao)) {
        auto* item = new QTreeWidgetItem(lvDocumentos);
        item->setText(cNome, a.nmArquivo);
        item->setText(cTamanho, a.dsTamanho);
        item->setText(cData, a.dtEnviado.toString(u"dd/MM/yyyy"_s));
        item->setText(cUsuario, a.nmLogin);
        item->setData(cNome, PapelIdArquivo, a.idArquivo);
    }
}

Agente TAbaAnexosGarantia::agente() const {
    return {Local->idUsuario, Local->DataServidor(),
            [](int op) { return Local->PossuiOperacao(op); }};
}

bool TAbaAnexosGarantia::ocupado() {
    if (!FTPEmProcesso) return false;
    Local->MSG_OK(MsgOcupado, true);
    return true;
}

net::ProgressFn TAbaAnexosGarantia::progresso() {
    FTPEmProcesso = true;
    pbTransferencia->setRange(0, 0);
    pbTransferencia->setVisible(true);
    QPointer<QProgressBar> barra(pbTransferencia);
    return [barra](qint64 feito, qint64 total) {
        if (barra && total > 0) {
            // Kept in kilobytes: the bar counts in int.
            barra->setRange(0, static_cast<int>(total / 1024 + 1));
            barra->setValue(static_cast<int>(feito / 1024));
        }
        return true;
    };
}

void TAbaAnexosGarantia::fimTransferencia() {
    FTPEmProcesso = false;
    pbTransferencia->setVisible(false);
}

void TAbaAnexosGarantia::btnAnexoClick() {
    if (ocupado()) return;
    if (m_idSolicitacao <= 0) return;
    InputRequest r;
    r.kind = InputKind::OpenFile;
    r.title = u"Anexar arquivo à solicitação de garantia"_s;
    r.filter = u"Todos os arquivos (*.*)"_s;
    const std::optional<QString> escolhido = DialogSeam::input(r);
    if (!escolhido || escolhido->isEmpty()) {
        Lista();
        return;
    }
    const std::optional<QString> motivo = anexos::Recusa(*escolhido);
    if (motivo) {
        Local->MSG_OK(*motivo, true);
        return;
    }
    // Shown at once; the list read afterwards replaces it.
    auto* item = new QTreeWidgetItem(lvDocumentos);
    item->setText(cNome, anexos::NomeLimpo(*escolhido));
    item->setText(cTamanho, anexos::TextoTamanhoArquivo(*escolhido));
    QPointer<TAbaAnexosGarantia> eu(this);
    const int solicitacao = m_idSolicitacao;
    try {
        anexos::Portal portal = CriaPortal();
        anexos::Anexa(*DM->ADOConnection1, portal, agente(), solicitacao, *escolhido, progresso());
        if (!eu) return;
        fimTransferencia();
    } catch (const std::exception& e) {
        if (!eu) return;
        fimTransferencia();
        Local->MSG_OK(erro(e), true);
    }
    Lista();
}

void TAbaAnexosGarantia::btnAnexoRemoveClick() {
    if (ocupado()) return;
    const QList<QTreeWidgetItem*> escolhidos = lvDocumentos->selectedItems();
    if (escolhidos.isEmpty()) {
        Local->MSG_OK(u"Selecione o Anexo que deseja excluir!"_s);
        lvDocumentos->setFocus();
        return;
    }
    QList<int> chaves;
    for (QTreeWidgetItem* i : escolhidos)
        // An item whose size is "0" is no file of the portal's.
        if (i->text(cTamanho).trimmed() != u"0"_s) chaves << i->data(cNome, PapelIdArquivo).toInt();
    if (chaves.isEmpty()) return;
    QPointer<TAbaAnexosGarantia> eu(this);
    const int solicitacao = m_idSolicitacao;
    progresso();
    try {
        anexos::Portal portal = CriaPortal();
        for (int id : chaves)
            anexos::Exclui(*DM->ADOConnection1, portal, agente(), solicitacao, id);
        if (!eu) return;
        fimTransferencia();
    } catch (const std::exception& e) {
        if (!eu) return;
        fimTransferencia();
        Local->MSG_OK(erro(e), true);
    }
    Lista();
}

QTreeWidgetItem* TAbaAnexosGarantia::itemEscolhido(bool duploClique) {
    QTreeWidgetItem* atual = lvDocumentos->currentItem();
    if (lvDocumentos->selectedItems().isEmpty()) {
        Local->MSG_OK(duploClique ? u"Não há arquivos selecionados para Visualizar."_s
                                  : u"Não há arquivos selecionados para Visualizar / Baixar."_s);
        lvDocumentos->setFocus();
        return nullptr;
    }
    if (!atual) {
        Local->MSG_OK(duploClique ? u"Selecione o Arquivo para Visualizar."_s
                                  : u"Selecione o Arquivo para Visualizar/ Baixar."_s);
        lvDocumentos->setFocus();
        return nullptr;
    }
    if (atual->text(cNome).trimmed().isEmpty()) {
        Local->MSG_OK(u"Sem Arquivo Anexado!"_s);
        return nullptr;
    }
    return atual;
}

void TAbaAnexosGarantia::Visualiza(bool duploClique) {
    QTreeWidgetItem* item = itemEscolhido(duploClique);
    if (!item) return;
    AbreVisualizador(anexos::EnderecoArquivo(item->text(cNome)));
}

void TAbaAnexosGarantia::Baixa() {
    if (ocupado()) return;
    QTreeWidgetItem* item = itemEscolhido(false);
    if (!item) return;
    const QString nome = item->text(cNome).trimmed();
    QString pasta;
    if (!Local->SelectDirectory(u"Selecione uma pasta para baixar os arquivos:"_s, QString(),
                                pasta))
        return;
    QPointer<TAbaAnexosGarantia> eu(this);
    try {
        anexos::Portal portal = CriaPortal();
        const auto substitui = [](const QString& destino) {
            return Local->MSG_SIM_NAO(
                           u"O arquivo %1 já existe nesta pasta.\r\rDeseja substituí-lo?"_s.arg(
                                   QFileInfo(destino).fileName())) == mrYes;
        };
        const QString gravado =
                anexos::Baixa(portal, nome, pasta, Local->DataServidor(), substitui, progresso());
        if (!eu) return;
        fimTransferencia();
        if (!gravado.isEmpty()) Local->MSG_OK(u"Download Concluído!"_s);
    } catch (const std::exception& e) {
        if (!eu) return;
        fimTransferencia();
        Local->MSG_OK(u"Erro: "_s + ivelo::exceptionClassName(e) + u" | Mensagem: "_s +
                              ivelo::exceptionMessage(e) + u'.',
                      true);
    }
}
