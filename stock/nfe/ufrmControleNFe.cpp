#include "ufrmControleNFe.h"
#include "EscolhaXmlNFe.h"
#include "ufrmHistoricoNotaFiscal.h"
#include "ufrmImportaXMLNFe.h"
#include "ufrmVisualizaXML.h"
#include "VerificacaoNFeFornecedor.h"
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

QByteArray leArquivo(const QString& caminho) {
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly)) throw ErroLeituraNFe(QStringLiteral("Não foi possível abrir o arquivo."));
    return f.readAll();
}

QString moeda(const Currency& v) { return QStringLiteral("R$ ") + regional::formatGrouped(v.toDouble(), 2); }

QVariant valorOuNulo(const Currency& v) { return v.raw() == 0 ? QVariant() : v.toVariant(); }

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
        connect(b, &QToolButton::clicked, this, [this, acao] { Evento([this, acao] { (this->*acao)(); }); });
        barra->addWidget(b);
        return b;
    };
    tbtImportar = botao("tbtImportar", QStringLiteral("Importar XML"), &TfrmControleNFe::ImportarXML);
    tbtDanfe = botao("tbtDanfe", QStringLiteral("&DANFE"), &TfrmControleNFe::Danfe);
    tbtProdutos = botao("tbtProdutos", QStringLiteral(" &Produtos "), &TfrmControleNFe::Produtos);
    tbtAutorizar = botao("tbtAutorizar", QStringLiteral("Au&torizar"), &TfrmControleNFe::AutorizaEnvio);
    tbtDesautorizar = botao("tbtDesautorizar", QStringLiteral("Desautorizar"), &TfrmControleNFe::AutorizaEnvio);
    tbtHistorico = botao("tbtHistorico", QStringLiteral(" &Histórico"), &TfrmControleNFe::Historico);
    tbtExcluir = botao("tbtExcluir", QStringLiteral("E&xcluir"), &TfrmControleNFe::Excluir);
    TGeral::setTag(tbtAutorizar, OpAutorizarEnvio);
    TGeral::setTag(tbtDesautorizar, OpAutorizarEnvio);
    barra->addStretch(1);
    layout->addLayout(barra);

    auto* busca = new QHBoxLayout;
    edtBusca = NovoEdit(this, "edtBusca", QStringLiteral("Número da nota"));
    btnBusca = NovoBotao(this, "btnBusca", QStringLiteral("Localizar"), QStringLiteral("Localizar"));
    connect(btnBusca, &QToolButton::clicked, this, [this] { Evento([this] { Busca(); }); });
    connect(edtBusca, &QLineEdit::returnPressed, this, [this] { Evento([this] { Busca(); }); });
    chkConfirmadas = NovaCaixa(this, "chkConfirmadas", QStringLiteral("Exibir Importações já confirmadas"));
    connect(chkConfirmadas, &QCheckBox::toggled, this, [this] { Evento([this] { MontaNota(0); }); });
    busca->addWidget(new QLabel(QStringLiteral("Nota:"), this));
    busca->addWidget(edtBusca);
    busca->addWidget(btnBusca);
    busca->addStretch(1);
    busca->addWidget(chkConfirmadas);
    layout->addLayout(busca);

    lsvNotas = NovaLista(this, "lsvNotas",
                         {QString(), QStringLiteral("Cód. Nota"), QStringLiteral("Série"), QStringLiteral("CNPJ"),
                          QStringLiteral("Fornecedor"), QStringLiteral("Emissão"), QStringLiteral("Loja"),
                          QStringLiteral("Validado"), QStringLiteral("Autoriza"), QString()});
    lsvNotas->setColumnWidth(colOculta, 1);
    lsvNotas->setColumnHidden(colHistorico, true);
    lsvNotas->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(lsvNotas, &QTreeWidget::itemDoubleClicked, this, [this] { Evento([this] { Produtos(); }); });
    pmnNotas = new QMenu(this);
    pmnNotas->setObjectName(QStringLiteral("pmnNotas"));
    auto item = [this](const QString& texto, auto acao, int tag = 0) {
        QAction* a = pmnNotas->addAction(texto);
        if (tag) TGeral::setTag(a, tag);
        connect(a, &QAction::triggered, this, [this, acao] { Evento([this, acao] { (this->*acao)(); }); });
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
    if (focusWidget() == lsvNotas && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Delete)) {
        e->accept();
        const bool excluir = e->key() == Qt::Key_Delete;
        Evento([this, excluir] { excluir ? Excluir() : Produtos(); });
        return;
    }
    TfrmSimples::FormKeyDown(e);
}

// ------------------------------------------------------------------ services

void TfrmControleNFe::InsereHistorico(int idNota, int idTipoHistorico, const QString& dsHistorico) {
    if (idNota == 0) return;
    db::StoredProc sp(DM->ADOConnection1, QStringLiteral("SPIfisHistoricoNotaFiscal"));
    sp.ParamByName(QStringLiteral("@idNota")).Value = idNota;
    sp.ParamByName(QStringLiteral("@idTipoHistorico")).Value = idTipoHistorico;
    sp.ParamByName(QStringLiteral("@idUsuario")).Value = Local->idUsuario;
    sp.ParamByName(QStringLiteral("@dtRegistro")).Value = Local->DataServidor();
    sp.ParamByName(QStringLiteral("@dsHistorico")).Value = dsHistorico.trimmed();
    sp.ExecProc();
}

QString TfrmControleNFe::CaminhoLocal(const QString& chNota) const {
    // The key names a file and an address: only a valid access key may.
    if (!ValidarChaveNFe(chNota)) throw ivelo::Exception(QStringLiteral("Chave de acesso inválida: %1").arg(chNota));
    QDir().mkpath(Local->DiretorioTemp);
    return QDir(Local->DiretorioTemp).filePath(chNota + QStringLiteral(".xml"));
}

void TfrmControleNFe::CarregarXML() {
    QTreeWidgetItem* i = lsvNotas->currentItem();
    if (!i) throw ivelo::Exception(QStringLiteral("Nenhum registro selecionado!"));
    const QString chave = Local->Volte(QStringLiteral("SELECT chNota FROM fisNotaFiscal WHERE idNota = :n"), QStringLiteral("chNota"),
                                       {{QStringLiteral("n"), i->data(colOculta, PapelIdNota)}})
                              .toString()
                              .trimmed();
    const QString caminho = CaminhoLocal(chave);
    const QFileInfo local(caminho);
    if (!local.exists() || local.size() == 0)
        Local->BaixarArquivo(Local->URLAnexo(chave + QStringLiteral(".xml")), caminho);
    Arquivo = caminho;
    // The copy comes back from the portal: it must still be the note that was imported.
    VerificacaoNFe v = VerificaNFeFornecedor(leArquivo(caminho));
    if (v.valida && v.nota.chave != chave) v = {false, QStringLiteral("O arquivo XML não é o da nota selecionada."), false, {}};
    if (!v.valida) {
        QFile::remove(caminho);
        throw ivelo::Exception(v.motivo);
    }
    Nota = v.nota;
}

bool TfrmControleNFe::ConfirmaCadeiaNaoVerificada() {
    if (!Local->PossuiOperacao(OpImportarSemCadeia)) {
        Local->MSG_OK(QStringLiteral("A cadeia de certificação da assinatura não foi verificada: nenhum repositório de certificados "
                                     "confiáveis está configurado nesta instalação (NFeTrustStore). Só um usuário com permissão pode "
                                     "importar a nota assim."),
                      true);
        return false;
    }
    return Local->MSG_SIM_NAO(QStringLiteral("A assinatura confere e o certificado é do emitente, mas a cadeia de certificação não foi "
                                             "verificada (nenhum repositório de certificados confiáveis configurado).\r\r"
                                             "Deseja importar a nota mesmo assim? A decisão fica registrada com a nota.")) == mrYes;
}

int TfrmControleNFe::BuscaFornecedor(const ParteNFeXml& Emitente) {
    const QVariant id = Local->Volte(QStringLiteral("SELECT MIN(idPessoaJuridica) AS id FROM vwFornecedor WHERE cdCNPJ = :c"),
                                     QStringLiteral("id"), {{QStringLiteral("c"), Emitente.CNPJ.trimmed()}});
    if (!id.isNull() && id.toInt() > 0) return id.toInt();
    db::StoredProc sp(DM->ADOConnection1, QStringLiteral("SPIestFornecedorLogradouro"));
    auto texto = [&sp](const char* p, const QString& v) { sp.ParamByName(QLatin1String(p)).Value = TGeral::RetornaNulo(v.trimmed()); };
    texto("@nmPessoa", Emitente.xFant);
    texto("@nmRazaoSocial", Emitente.xNome);
    texto("@cdCNPJ", Emitente.CNPJ);
    texto("@nnIE", Emitente.IE);
    texto("@nnIM", Emitente.IM);
    sp.ParamByName(QStringLiteral("@cdCidade")).Value = TGeral::RetornaNulo(Emitente.endereco.cMun.toInt());
    texto("@nmLogradouro", Emitente.endereco.xLgr);
    // The CEP travels as text so that a leading zero stays.
    texto("@cdCEP", Emitente.endereco.CEP);
    texto("@nmBairro", Emitente.endereco.xBairro);
    texto("@nnEndereco", Emitente.endereco.nro);
    texto("@dsComplemento", Emitente.endereco.xCpl);
    texto("@cdTelefoneFixo", Emitente.endereco.fone);
    // fisCRT keeps the national CRT codes 1 to 4 as its keys.
    sp.ParamByName(QStringLiteral("@idCRT")).Value = TGeral::RetornaNulo(Nota.CRT.toInt());
    sp.ExecProc();
    const int idPessoa = sp.ParamByName(QStringLiteral("@idPessoa")).Value.toInt();
    if (sp.Retorno().toInt() <= 0 || idPessoa <= 0)
        throw ivelo::Exception(QStringLiteral("Não foi possível cadastrar o fornecedor da nota."));
    return idPessoa;
}

QStringList TfrmControleNFe::VerificaMovimentoNota(int idNota) {
    db::Query qry(DM->ADOConnection1);
    qry.SQL.setText(QStringLiteral(
        "SELECT P.dsProduto FROM fisNotaFiscal N "
        "JOIN estMovimento M ON M.idNota = N.idNota "
        "JOIN estMovimentoProduto MP ON MP.idMovimento = M.idMovimento "
        "JOIN tbgProduto P ON P.idProduto = MP.idProduto "
        "LEFT JOIN estProdutoLoja PL ON PL.idProduto = MP.idProduto AND PL.idLoja = N.idLoja "
        "WHERE N.idNota = :n AND N.idUsuarioVerifica IS NOT NULL AND MP.qtProduto > COALESCE(PL.qtAtual, 0) "
        "ORDER BY MP.idMovimentoProduto"));
    qry.ParamByName(QStringLiteral("n")).Value = idNota;
    Local->AbreConexao(qry);
    QStringList linhas;
    for (qry.First(); !qry.Eof(); qry.Next()) linhas << QStringLiteral("- ") + qry.FieldByName(QStringLiteral("dsProduto")).AsString();
    return linhas;
}

// ------------------------------------------------------------------ list

void TfrmControleNFe::MontaNota(int Nota) {
    db::Query qry(DM->ADOConnection1);
    QString sql = QStringLiteral(
        "SELECT N.idNota, N.cdNota, N.cdSerie, formatarCNPJ(F.cdCNPJ) AS CNPJ, F.nmRazaoSocial, N.dtEmissao, L.nmLoja, N.idLoja, "
        "F.idFornecedor, N.flPersonalizada, COALESCE(N.idUsuarioVerifica, 0) AS idUsuarioVerifica, "
        "CASE WHEN EXISTS (SELECT 1 FROM estMovimento M WHERE M.idNota = N.idNota) THEN 1 ELSE 0 END AS flVerificado, "
        "CASE WHEN N.idUsuarioAutoriza IS NULL THEN 0 ELSE 1 END AS flAutorizado, "
        "COALESCE((SELECT H.idTipoHistorico FROM fisHistoricoNotaFiscal H WHERE H.idNota = N.idNota "
        "          ORDER BY H.dtRegistro DESC, H.idHistorico DESC LIMIT 1), 6) AS idTipoHistorico "
        "FROM fisNotaFiscal N "
        "JOIN tbgLoja L ON L.idLoja = N.idLoja "
        "LEFT JOIN vwFornecedor F ON F.idPessoaJuridica = N.idEmitente "
        "WHERE N.flManual = 0 ");
    if (!chkConfirmadas->isChecked()) sql += QStringLiteral("AND N.idUsuarioVerifica IS NULL ");
    // Not yet authorised first (both engines put the empty ones first), newest first.
    sql += QStringLiteral("ORDER BY CASE WHEN N.idUsuarioAutoriza IS NULL THEN 0 ELSE 1 END, N.idUsuarioAutoriza, "
                          "CASE WHEN N.idUsuarioVerifica IS NULL THEN 0 ELSE 1 END, N.idUsuarioVerifica, N.dtRegistro DESC");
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
    if (lsvNotas->topLevelItemCount() == 0) edtBusca->setFocus();
    else if (Nota < 1) lsvNotas->setFocus();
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

    QByteArray xml;
    try {
        xml = leArquivo(*escolhido);
        LeNFeXml(xml);
    } catch (const std::exception&) {
        Local->MSG_OK(QStringLiteral("Erro: Arquivo inválido!"));
        return;
    }
    // Before the key names anything: the file as its emitter signed it and the
    // tax authority authorised it, read from the signed element only.
    const VerificacaoNFe verificacao = VerificaNFeFornecedor(xml);
    if (!verificacao.valida) {
        Local->MSG_OK(QStringLiteral("A nota não pode ser importada: ") + verificacao.motivo, true);
        return;
    }
    Nota = verificacao.nota;
    // Without a trust store nobody has checked who the signer is: only a user
    // holding the right may take that on, and the note keeps who did.
    if (!verificacao.cadeiaVerificada && !ConfirmaCadeiaNaoVerificada()) return;
    const QString chave = Nota.chave;
    if (Local->Volte(QStringLiteral("SELECT COUNT(*) AS qt FROM fisNotaFiscal WHERE chNota = :c"), QStringLiteral("qt"),
                     {{QStringLiteral("c"), chave}}, 0)
            .toInt() > 0) {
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

    const int idLoja = Local->Volte(QStringLiteral("SELECT MIN(idLoja) AS id FROM vwLoja WHERE cdCNPJ = :c"), QStringLiteral("id"),
                                    {{QStringLiteral("c"), Nota.destinatario.CNPJ.trimmed()}}, 0)
                           .toInt();
    if (idLoja == 0) {
        Local->MSG_OK(QStringLiteral("Não existe 'loja' cadastrado para o CNPJ: ") + cnpjDestino + QStringLiteral(".") +
                      QLatin1Char('\n') + QStringLiteral("Por favor cadastre a loja antes de realizar a importação!"));
        return;
    }

    // The file goes to the portal first, under the key's name (the name it is
    // read back by), and outside any transaction; a note whose records then
    // fail leaves only that file, which the next import replaces.
    Local->AnexarArquivoAutenticado(*escolhido, chave + QStringLiteral(".xml"), QStringLiteral("I"), PastaPortal);

    int idNota = 0;
    {
        db::TransactionGuard tx(DM->ADOConnection1);
        const int idFornecedor = BuscaFornecedor(Nota.emitente);
        db::StoredProc sp(DM->ADOConnection1, QStringLiteral("SPIfisNotaFiscal"));
        sp.ParamByName(QStringLiteral("@idStatus")).Value = 1;
        sp.ParamByName(QStringLiteral("@idFornecedor")).Value = idFornecedor;
        sp.ParamByName(QStringLiteral("@idLoja")).Value = idLoja;
        sp.ParamByName(QStringLiteral("@dtEmissao")).Value = Nota.dhEmi;
        sp.ParamByName(QStringLiteral("@dtRegistro")).Value = Local->DataServidor();
        sp.ParamByName(QStringLiteral("@cdNota")).Value = TGeral::RetornaNulo(Nota.nNF.trimmed());
        sp.ParamByName(QStringLiteral("@cdSerie")).Value = TGeral::RetornaNulo(Nota.serie.trimmed());
        sp.ParamByName(QStringLiteral("@chNota")).Value = chave;
        sp.ParamByName(QStringLiteral("@flPersonalizada")).Value = tipo == 1;
        sp.ParamByName(QStringLiteral("@dsInfAdicionais")).Value = TGeral::RetornaNulo(Nota.infCpl.trimmed().left(300));
        sp.ParamByName(QStringLiteral("@vlFrete")).Value = valorOuNulo(Nota.vFrete);
        sp.ParamByName(QStringLiteral("@vlSeguro")).Value = valorOuNulo(Nota.vSeg);
        sp.ParamByName(QStringLiteral("@vlDesconto")).Value = valorOuNulo(Nota.vDesc);
        sp.ParamByName(QStringLiteral("@vlOutrosCustos")).Value = valorOuNulo(Nota.vOutro);
        sp.ParamByName(QStringLiteral("@vlTotalNota")).Value = valorOuNulo(Nota.vNF);
        sp.ParamByName(QStringLiteral("@flCadeiaVerificada")).Value = verificacao.cadeiaVerificada;
        sp.ParamByName(QStringLiteral("@idUsuarioCadeia")).Value = verificacao.cadeiaVerificada ? QVariant() : QVariant(Local->idUsuario);
        try {
            sp.ExecProc();
        } catch (const db::DbError& e) {
            // Another workstation registered the same note in the meantime.
            if (e.kind() != db::ErrorKind::Constraint) throw;
            Local->MSG_OK(QStringLiteral("A nota selecionada já foi importada!"));
            return;
        }
        idNota = sp.ParamByName(QStringLiteral("@idNota")).Value.toInt();
        if (idNota <= 0) throw ivelo::Exception(QStringLiteral("Não foi possível registrar a nota."));
        InsereHistorico(idNota, 1,
                        QStringLiteral("Importação '") + (tipo == 1 ? QStringLiteral("Personalizada") : QStringLiteral("Normal")) +
                            QStringLiteral("' do arquivo XML realizada com sucesso!"));
        tx.Commit();
    }
    MontaNota(idNota);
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
    form.Arquivo = Arquivo;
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
        Local->MSG_OK(QStringLiteral("A importação selecionda já foi enviada e conferida.") + QStringLiteral("\n\n") +
                      QStringLiteral("Você não pode desautorizar esse envio!"));
        return;
    }
    const bool autorizado = i->data(colOculta, PapelAutorizado).toBool();
    QString historico;
    QString sql;
    if (autorizado) {
        TfrmMensagemJustificativa motivo(this);
        motivo.setWindowTitle(QStringLiteral("Motivo"));
        if (Local->ShowModal(motivo) != mrOk) return;
        historico = QStringLiteral("Envio desautorizado | Motivo: ") + motivo.msg + QStringLiteral(".");
        sql = QStringLiteral("UPDATE fisNotaFiscal SET idUsuarioAutoriza = NULL "
                             "WHERE idNota = :n AND idUsuarioAutoriza IS NOT NULL AND idUsuarioVerifica IS NULL");
    } else {
        historico = QStringLiteral("Envio autorizado!");
        sql = QStringLiteral("UPDATE fisNotaFiscal SET idUsuarioAutoriza = :u "
                             "WHERE idNota = :n AND idUsuarioAutoriza IS NULL AND idUsuarioVerifica IS NULL "
                             "AND EXISTS (SELECT 1 FROM estMovimento M WHERE M.idNota = fisNotaFiscal.idNota)");
    }
    {
        // The change and its history row stand or fall together; a note another
        // workstation changed meanwhile is left as it is.
        db::TransactionGuard tx(DM->ADOConnection1);
        db::Params p;
        p.ParamByName(QStringLiteral("n")).Value = idNota;
        if (!autorizado) p.ParamByName(QStringLiteral("u")).Value = Local->idUsuario;
        if (DM->ADOConnection1->ExecSQL(sql, p) == 1) {
            InsereHistorico(idNota, 5, historico);
            tx.Commit();
        }
    }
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
    db::StoredProc sp(DM->ADOConnection1, QStringLiteral("SPDfisNotaFiscal"));
    sp.ParamByName(QStringLiteral("@idNota")).Value = i->data(colOculta, PapelIdNota);
    sp.ExecProc();
    MontaNota(0);
}
