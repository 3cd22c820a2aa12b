#include "ufrmControleNFe.h"
#include "EscolhaXmlNFe.h"
#include "ufrmHistoricoNotaFiscal.h"
#include "ufrmImportaXMLNFe.h"
#include "ufrmVisualizaXML.h"
#include "core/CamposCadastro.h"
#include "platform/nfe/ChaveNFe.h"
#include "core/DM.h"
#include "platform/nfe/Danfe.h"
#include "core/DialogSeam.h"
#include "core/Local.h"
#include "core/ufrmMensagemJustificativa.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/StoredProc.h"
#include "platform/ui/Regional.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Row data kept on each item.
enum Papel {
    PapelIdNota = Qt::UserRole,
    PapelIdLoja,
    PapelIdFornecedor,
    PapelPersonalizada,
    PapelValidado,
    PapelAutorizado,
    PapelVerifica,
};

QString moeda(const Currency& v) {
    return QStringLiteral("R$ ") + regional::formatGrouped(v.toDouble(), 2);
}

} // namespace

TfrmControleNFe::TfrmControleNFe(QWidget* parent) : TfrmSimples(parent) {
    setObjectName(QStringLiteral("frmControleNFe"));
    setWindowTitle(QStringLiteral("Importação XML - Nota Fiscal Eletrônica"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(NovoTitulo(this, QStringLiteral("CONTROLE DE IMPORTAÇÕES - NOTAS FISCAIS")));

    auto* barra = new QHBoxLayout;
    auto botao = [this, barra](const char* nome, const QString& texto, auto acao) {
        QToolButton* b = NovoBotao(this, nome, texto, texto);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        connect(b, &QToolButton::clicked, this,
                [this, acao] { Evento([this, acao] { (this->*acao)(); }); });
        barra->addWidget(b);
        return b;
    };
    tbtImportar =
            botao("tbtImportar", QStringLiteral("Importar XML"), &TfrmControleNFe::ImportarXML);
    tbtDanfe = botao("tbtDanfe", QStringLiteral("&DANFE"), &TfrmControleNFe::Danfe);
    tbtProdutos = botao("tbtProdutos", QStringLiteral(" &Produtos "), &TfrmControleNFe::Produtos);
    tbtAutorizar =
            botao("tbtAutorizar", QStringLiteral("Au&torizar"), &TfrmControleNFe::AutorizaEnvio);
    tbtDesautorizar = botao("tbtDesautorizar", QStringLiteral("Desautorizar"),
                            &TfrmControleNFe::AutorizaEnvio);
    tbtHistorico =
            botao("tbtHistorico", QStringLiteral(" &Histórico"), &TfrmControleNFe::Historico);
    tbtExcluir = botao("tbtExcluir", QStringLiteral("E&xcluir"), &TfrmControleNFe::Excluir);
    TGeral::setTag(tbtAutorizar, OpAutorizarEnvio);
    TGeral::setTag(tbtDesautorizar, OpAutorizarEnvio);
    barra->addStretch(1);
    layout->addLayout(barra);

    auto* busca = new QHBoxLayout;
    edtBusca = NovoEdit(this, "edtBusca", QStringLiteral("Número da nota"));
    btnBusca =
            NovoBotao(this, "btnBusca", QStringLiteral("Localizar"), QStringLiteral("Localizar"));
    Liga(btnBusca, &QToolButton::clicked, [this] { Busca(); });
    Liga(edtBusca, &QLineEdit::returnPressed, [this] { Busca(); });
    chkConfirmadas =
            NovaCaixa(this, "chkConfirmadas", QStringLiteral("Exibir Importações já confirmadas"));
    Liga(chkConfirmadas, &QCheckBox::toggled, [this] { MontaNota(0); });
    busca->addWidget(new QLabel(QStringLiteral("Nota:"), this));
    busca->addWidget(edtBusca);
    busca->addWidget(btnBusca);
    busca->addStretch(1);
    busca->addWidget(chkConfirmadas);
    layout->addLayout(busca);

    lsvNotas = NovaLista(this, "lsvNotas",
                         {QString(), QStringLiteral("Cód. Nota"), QStringLiteral("Série"),
                          QStringLiteral("CNPJ"), QStringLiteral("Fornecedor"),
                          QStringLiteral("Emissão"), QStringLiteral("Loja"),
                          QStringLiteral("Validado"), QStringLiteral("Autoriza"), QString()});
    lsvNotas->setColumnWidth(colOculta, 1);
    lsvNotas->setColumnHidden(colHistorico, true);
    lsvNotas->setContextMenuPolicy(Qt::CustomContextMenu);
    Liga(lsvNotas, &QTreeWidget::itemDoubleClicked, [this] { Produtos(); });
    pmnNotas = new QMenu(this);
    pmnNotas->setObjectName(QStringLiteral("pmnNotas"));
    auto item = [this](const QString& texto, auto acao, int tag = 0) {
        QAction* a = pmnNotas->addAction(texto);
        if (tag) TGeral::setTag(a, tag);
        connect(a, &QAction::triggered, this,
                [this, acao] { Evento([this, acao] { (this->*acao)(); }); });
    };
    item(QStringLiteral("DANFE"), &TfrmControleNFe::Danfe);
    item(QStringLiteral("Produtos"), &TfrmControleNFe::Produtos);
    item(QStringLiteral("Autorizar"), &TfrmControleNFe::AutorizaEnvio, OpAutorizarEnvio);
    item(QStringLiteral("Histórico"), &TfrmControleNFe::Historico);
    item(QStringLiteral("Excluir"), &TfrmControleNFe::Excluir);
    connect(lsvNotas, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { pmnNotas->popup(lsvNotas->viewport()->mapToGlobal(p)); });
    layout->addWidget(lsvNotas, 1);
    resize(960, 520);
}

void TfrmControleNFe::FormShow() {
    TfrmSimples::FormShow();
    Local->DesabilitaOperacoes(this);
    MontaNota(0);
}

void TfrmControleNFe::FormKeyDown(QKeyEvent* e) {
    if (focusWidget() == lsvNotas &&
        (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Delete)) {
        e->accept();
        const bool excluir = e->key() == Qt::Key_Delete;
        Evento([this, excluir] { excluir ? Excluir() : Produtos(); });
        return;
    }
    TfrmSimples::FormKeyDown(e);
}

// ------------------------------------------------------------------ services

notafornecedor::Agente TfrmControleNFe::Agente() {
    return {Local->idUsuario, Local->DataServidor()};
}

QString TfrmControleNFe::CaminhoLocal(const QString& chNota) const {
    // The key names a file and an address: only a valid access key may.
    if (!ValidarChaveNFe(chNota))
        throw ivelo::Exception(QStringLiteral("Chave de acesso inválida: %1").arg(chNota));
    QDir().mkpath(Local->DiretorioTemp);
    return QDir(Local->DiretorioTemp).filePath(chNota + QStringLiteral(".xml"));
}

void TfrmControleNFe::CarregarXML() {
    QTreeWidgetItem* i = lsvNotas->currentItem();
    if (!i) throw ivelo::Exception(QStringLiteral("Nenhum registro selecionado!"));
    const QString chave =
            Local->Volte(QStringLiteral("SELECT chNota FROM fisNotaFiscal WHERE idNota = :n"),
                         QStringLiteral("chNota"),
                         {{QStringLiteral("n"), i->data(colOculta, PapelIdNota)}})
                    .toString()
                    .trimmed();
    const QString caminho = CaminhoLocal(chave);
    const QFileInfo local(caminho);
    if (!local.exists() || local.size() == 0)
        Local->BaixarArquivo(Local->URLAnexo(chave + QStringLiteral(".xml")), caminho);
    Arquivo = caminho;
    // The copy comes back from the portal: it must still be the note that
    // was imported. Read and checked once; the screens use this value.
    notafornecedor::Leitura l = notafornecedor::LeArquivo(caminho);
    if (l.valida && l.nota.nota.chave != chave)
        l = {false, false, QStringLiteral("O arquivo XML não é o da nota selecionada."), {}};
    if (!l.valida) {
        QFile::remove(caminho);
        throw ivelo::Exception(l.motivo);
    }
    Nota = l.nota.nota;
}

bool TfrmControleNFe::ConfirmaCadeiaNaoVerificada() {
    if (!Local->PossuiOperacao(OpImportarSemCadeia)) {
        Local->MSG_OK(QStringLiteral("A cadeia de certificação da assinatura não foi verificada: "
                                     "nenhum repositório de certificados "
                                     "confiáveis está configurado nesta instalação "
                                     "(NFeTrustStore). Só um usuário com permissão pode "
                                     "importar a nota assim."),
                      true);
        return false;
    }
    return Local->MSG_SIM_NAO(QStringLiteral(
                   "A assinatura confere e o certificado é do emitente, mas a cadeia de "
                   "certificação não foi "
                   "verificada (nenhum repositório de certificados confiáveis configurado).\r\r"
                   "Deseja importar a nota mesmo assim? A decisão fica registrada com a nota.")) ==
           mrYes;
}

QStringList TfrmControleNFe::VerificaMovimentoNota(int idNota) {
    db::Query qry(DM->ADOConnection1);
    qry.SQL.setText(QStringLiteral(
            "SELECT P.dsProduto FROM fisNotaFiscal N "
            "JOIN estMovimento M ON M.idNota = N.idNota "
            "JOIN estMovimentoProduto MP ON MP.idMovimento = M.idMovimento "
            "JOIN tbgProduto P ON P.idProduto = MP.idProduto "
            "LEFT JOIN estProdutoLoja PL ON PL.idProduto = MP.idProduto AND PL.idLoja = N.idLoja "
            "WHERE N.idNota = :n AND N.idUsuarioVerifica IS NOT NULL AND MP.qtProduto > "
            "COALESCE(PL.qtAtual, 0) "
            "ORDER BY MP.idMovimentoProduto"));
    qry.ParamByName(QStringLiteral("n")).Value = idNota;
    Local->AbreConexao(qry);
    QStringList linhas;
    for (qry.First(); !qry.Eof(); qry.Next())
        linhas << QStringLiteral("- ") + qry.FieldByName(QStringLiteral("dsProduto")).AsString();
    return linhas;
}

// ------------------------------------------------------------------ list

void TfrmControleNFe::MontaNota(int Nota) {
    db::Query qry(DM->ADOConnection1);
    QString sql = QStringLiteral(
            "SELECT N.idNota, N.cdNota, N.cdSerie, formatarCNPJ(F.cdCNPJ) AS CNPJ, "
            "F.nmRazaoSocial, N.dtEmissao, L.nmLoja, N.idLoja, "
            "F.idFornecedor, N.flPersonalizada, COALESCE(N.idUsuarioVerifica, 0) AS "
            "idUsuarioVerifica, "
            "CASE WHEN EXISTS (SELECT 1 FROM estMovimento M WHERE M.idNota = N.idNota) THEN 1 ELSE "
            "0 END AS flVerificado, "
            "CASE WHEN N.idUsuarioAutoriza IS NULL THEN 0 ELSE 1 END AS flAutorizado, "
            "COALESCE((SELECT H.idTipoHistorico FROM fisHistoricoNotaFiscal H WHERE H.idNota = "
            "N.idNota "
            "          ORDER BY H.dtRegistro DESC, H.idHistorico DESC LIMIT 1), 6) AS "
            "idTipoHistorico "
            "FROM fisNotaFiscal N "
            "JOIN tbgLoja L ON L.idLoja = N.idLoja "
            "LEFT JOIN vwFornecedor F ON F.idPessoaJuridica = N.idEmitente "
            "WHERE N.flManual = 0 ");
    if (!chkConfirmadas->isChecked()) sql += QStringLiteral("AND N.idUsuarioVerifica IS NULL ");
    // Not yet authorised first (both engines put the empty ones first), newest first.
    sql += QStringLiteral("ORDER BY CASE WHEN N.idUsuarioAutoriza IS NULL THEN 0 ELSE 1 END, "
                          "N.idUsuarioAutoriza, "
                          "CASE WHEN N.idUsuarioVerifica IS NULL THEN 0 ELSE 1 END, "
                          "N.idUsuarioVerifica, N.dtRegistro DESC");
    qry.SQL.setText(sql);
    Local->AbreConexao(qry);

    lsvNotas->clear();
    QTreeWidgetItem* escolhido = nullptr;
    auto f = [&qry](const char* nome) { return qry.FieldByName(QLatin1String(nome)); };
    for (qry.First(); !qry.Eof(); qry.Next()) {
        auto* i = new QTreeWidgetItem(lsvNotas);
        const int id = f("idNota").AsInteger();
        i->setText(colOculta, f("cdNota").AsString());
        i->setText(colNota, f("cdNota").AsString());
        i->setText(colSerie, f("cdSerie").AsString().trimmed().rightJustified(3, QLatin1Char('0')));
        i->setText(colCNPJ, f("CNPJ").AsString());
        i->setText(colFornecedor, f("nmRazaoSocial").AsString());
        i->setText(colEmissao, f("dtEmissao").AsDateTime().toString(QStringLiteral("dd/MM/yyyy")));
        i->setText(colLoja, f("nmLoja").AsString());
        const bool validado = f("flVerificado").AsInteger() == 1;
        const bool autorizado = f("flAutorizado").AsInteger() == 1;
        i->setText(colValidado, validado ? QStringLiteral("Sim") : QStringLiteral("Não"));
        i->setText(colAutoriza, autorizado ? QStringLiteral("Sim") : QStringLiteral("Não"));
        i->setText(colHistorico, f("idTipoHistorico").AsString());
        i->setData(colOculta, PapelIdNota, id);
        i->setData(colOculta, PapelIdLoja, f("idLoja").AsInteger());
        i->setData(colOculta, PapelIdFornecedor, f("idFornecedor").AsInteger());
        i->setData(colOculta, PapelPersonalizada, f("flPersonalizada").AsInteger() == 1);
        i->setData(colOculta, PapelValidado, validado);
        i->setData(colOculta, PapelAutorizado, autorizado);
        i->setData(colOculta, PapelVerifica, f("idUsuarioVerifica").AsInteger());
        // A receipt the shop rejected stands out.
        if (f("idTipoHistorico").AsInteger() == 2)
            for (int c = 0; c < lsvNotas->columnCount(); ++c) i->setForeground(c, Qt::red);
        if (id == Nota) escolhido = i;
    }
    if (escolhido) lsvNotas->setCurrentItem(escolhido);
    if (lsvNotas->topLevelItemCount() == 0)
        edtBusca->setFocus();
    else if (Nota < 1)
        lsvNotas->setFocus();
}

void TfrmControleNFe::Busca() {
    const QString texto = edtBusca->text().trimmed();
    // Every row is searched, the first one included.
    for (int r = 0; r < lsvNotas->topLevelItemCount(); ++r) {
        QTreeWidgetItem* i = lsvNotas->topLevelItem(r);
        if (i->text(colNota).compare(texto, Qt::CaseInsensitive) == 0) {
            lsvNotas->setCurrentItem(i);
            lsvNotas->scrollToItem(i);
            return;
        }
    }
}

QTreeWidgetItem* TfrmControleNFe::Selecionado() {
    QTreeWidgetItem* i = lsvNotas->currentItem();
    if (!i) Local->MSG_OK(QStringLiteral("Nenhum registro selecionado!"));
    return i;
}

// ------------------------------------------------------------------ import

void TfrmControleNFe::ImportarXML() {
    Nota = NFeXml{};
    const std::optional<QString> escolhido = EscolheXmlNFe();
    if (!escolhido) return;

    // Read once and checked once, before the key names anything: the file as
    // its emitter signed it and the tax authority authorised it, read from
    // the signed element only. This value is what is shown, kept and written.
    const notafornecedor::Leitura leitura = notafornecedor::LeArquivo(*escolhido);
    if (leitura.ilegivel) {
        Local->MSG_OK(QStringLiteral("Erro: Arquivo inválido!") + QStringLiteral("\n\n") +
                      leitura.motivo);
        return;
    }
    if (!leitura.valida) {
        Local->MSG_OK(QStringLiteral("A nota não pode ser importada: ") + leitura.motivo, true);
        return;
    }
    const notafornecedor::NotaVerificada& verificada = leitura.nota;
    Nota = verificada.nota;
    // Without a trust store nobody has checked who the signer is: only a user
    // holding the right may take that on, and the note keeps who did.
    if (!verificada.cadeiaVerificada && !ConfirmaCadeiaNaoVerificada()) return;
    if (notafornecedor::JaImportada(*DM->ADOConnection1, Nota.chave)) {
        Local->MSG_OK(QStringLiteral("A nota selecionada já foi importada!"));
        return;
    }

    TfrmVisualizaXML dlg(this);
    dlg.lblNota->setText(Nota.nNF);
    dlg.lblEmissao->setText(Nota.dhEmi.date().toString(QStringLiteral("dd/MM/yyyy")));
    dlg.lblValor->setText(moeda(Nota.vNF));
    dlg.lblEmitente->setText(Nota.emitente.xNome);
    const QString cnpjDestino = TGeral::FormataCNPJ(Nota.destinatario.CNPJ);
    dlg.lblDestinatario->setText(Nota.destinatario.xNome + QStringLiteral(" - ") + cnpjDestino);
    if (Local->ShowModal(dlg) != mrOk) return;
    const int tipo = dlg.cmbTipoImportacao->currentIndex();

    const int idLoja = notafornecedor::LojaDestino(*DM->ADOConnection1, Nota);
    if (idLoja == 0) {
        Local->MSG_OK(QStringLiteral("Não existe 'loja' cadastrado para o CNPJ: ") + cnpjDestino +
                      QStringLiteral(".") + QLatin1Char('\n') +
                      QStringLiteral("Por favor cadastre a loja antes de realizar a importação!"));
        return;
    }

    // The checked bytes go to the portal first, under the key's name (the
    // name they are read back by), and outside any transaction; a note whose
    // records then fail leaves only that file, which the next import replaces.
    Local->AnexarDadosAutenticado(verificada.xml, Nota.chave + QStringLiteral(".xml"),
                                  QStringLiteral("I"), PastaPortal);

    const notafornecedor::Resultado r =
            notafornecedor::Registra(*DM->ADOConnection1, Agente(), verificada, idLoja, tipo == 1);
    if (!r.ok) {
        Local->MSG_OK(r.mensagem);
        return;
    }
    MontaNota(r.idNota);
}

// ------------------------------------------------------------------ actions

void TfrmControleNFe::Danfe() {
    if (!Selecionado()) return;
    CarregarXML();
    TDanfe danfe(Nota);
    danfe.Visualiza(this);
}

void TfrmControleNFe::Produtos() {
    QTreeWidgetItem* i = Selecionado();
    if (!i) return;
    const int idNota = i->data(colOculta, PapelIdNota).toInt();
    CarregarXML();
    TfrmImportaXMLNFe form(this);
    form.Nota = Nota;
    form.cdNF = i->text(colNota);
    form.idNota = idNota;
    form.idLoja = i->data(colOculta, PapelIdLoja).toInt();
    form.idFornecedor = i->data(colOculta, PapelIdFornecedor).toInt();
    form.flValidado = i->data(colOculta, PapelValidado).toBool();
    form.flPersonalizada = i->data(colOculta, PapelPersonalizada).toBool();
    form.flAutorizado = i->data(colOculta, PapelAutorizado).toBool();
    if (Local->ShowModal(form) == mrOk) MontaNota(idNota);
}

void TfrmControleNFe::AutorizaEnvio() {
    QTreeWidgetItem* i = Selecionado();
    if (!i) return;
    // The right is checked here, where the authorisation is written, not only on the buttons.
    if (!Local->PossuiOperacao(OpAutorizarEnvio)) {
        Local->MSG_OK(QStringLiteral("Você não tem permissão para autorizar o envio!"));
        return;
    }
    const int idNota = i->data(colOculta, PapelIdNota).toInt();
    if (!i->data(colOculta, PapelValidado).toBool()) {
        Local->MSG_OK(QStringLiteral("A importação selecionada ainda não foi validada!"));
        return;
    }
    if (i->data(colOculta, PapelVerifica).toInt() != 0) {
        Local->MSG_OK(QStringLiteral("A importação selecionda já foi enviada e conferida.") +
                      QStringLiteral("\n\n") +
                      QStringLiteral("Você não pode desautorizar esse envio!"));
        return;
    }
    notafornecedor::Resultado r;
    if (i->data(colOculta, PapelAutorizado).toBool()) {
        TfrmMensagemJustificativa motivo(this);
        motivo.setWindowTitle(QStringLiteral("Motivo"));
        if (Local->ShowModal(motivo) != mrOk) return;
        r = notafornecedor::DesautorizaEnvio(*DM->ADOConnection1, Agente(), idNota, motivo.msg);
    } else {
        r = notafornecedor::AutorizaEnvio(*DM->ADOConnection1, Agente(), idNota);
    }
    if (!r.ok) Local->MSG_OK(r.mensagem);
    MontaNota(idNota);
}

void TfrmControleNFe::Historico() {
    QTreeWidgetItem* i = Selecionado();
    if (!i) return;
    TfrmHistoricoNotaFiscal dlg(this);
    dlg.idNota = i->data(colOculta, PapelIdNota).toInt();
    Local->ShowModal(dlg);
}

void TfrmControleNFe::Excluir() {
    QTreeWidgetItem* i = Selecionado();
    if (!i) return;
    if (Local->MSG_SIM_NAO(QStringLiteral("Deseja realmente excluir ?")) != mrYes) return;
    const notafornecedor::Resultado r = notafornecedor::Exclui(
            *DM->ADOConnection1, Agente(), i->data(colOculta, PapelIdNota).toInt());
    if (!r.ok) Local->MSG_OK(r.mensagem);
    MontaNota(0);
}
