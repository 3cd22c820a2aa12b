#include "NotaFiscalEmissoes.h"
#include "GravacaoNFe.h"
#include "NotaFiscalCabecalho.h"
#include "ufrmCancelaInutilizaNF.h"
#include "ufrmCartaCorrecao.h"
#include "ufrmDetalhesNFe.h"
#include "ufrmInutilizaNfe.h"
#include "core/CamposCadastro.h"
#include "core/DM.h"
#include "core/DialogMessage.h"
#include "core/Local.h"
#include "core/ufrmSimples.h"
#include "fiscal/enotas/Gateway.h"
#include "fiscal/enotas/NFe_eNotas.h"
#include "platform/db/Connection.h"
#include "platform/db/Dialect.h"
#include "platform/db/Query.h"
#include "platform/db/StoredProc.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDesktopServices>
#include <QEventLoop>
#include <QGridLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace {

enum ColunaEmissaoNFe {
    cNumero,
    cSerie,
    cCFOP,
    cSituacao,
    cChave,
    cRegistro,
    cEmitente,
    cDestinatario,
    cIdNota
};

// What each row keeps beside what it shows.
enum PapelEmissaoNFe { rIdNFe = Qt::UserRole, rSituacao, rIdLoja, rEmpresa, rENotas };

const QString MsgNFeNaoEnviada = QStringLiteral("A NFe ainda não foi enviada!");
const QString MsgNFeCancelado = QStringLiteral("Operação cancelada pelo usuário!");

} // namespace

TNotaFiscalEmissoes::TNotaFiscalEmissoes(TNotaFiscalCabecalho& nota, const Botoes& botoes,
                                         QWidget* parent)
    : QWidget(parent),
      m_nota(nota),
      m_botoes(botoes),
      m_qry(new db::Query(DM->ADOConnection1, this)),
      m_qryEmissoes(new db::Query(DM->ADOConnection1, this)) {
    setObjectName(QStringLiteral("tbsEmissoes"));
    montaTela();
    liga();
}

TNotaFiscalEmissoes::~TNotaFiscalEmissoes() = default;

void TNotaFiscalEmissoes::montaTela() {
    cmbFiltro = NovoCombo(this, "cmbFiltro", QStringLiteral("Filtros:"));
    cmbFiltro->insertItem(FiltroCodigo, QStringLiteral("Código"));
    cmbFiltro->insertItem(FiltroChave, QStringLiteral("Chave"));
    cmbFiltro->insertItem(FiltroData, QStringLiteral("Data"));
    cmbFiltro->insertItem(FiltroSituacao, QStringLiteral("Situação"));
    edtPesquisa = NovoEdit(this, "edtPesquisa", QStringLiteral("Pesquisar por:"));
    cmbLoja = NovoCombo(this, "cmbLoja", QStringLiteral("Loja:"));
    cmbLoja->setMinimumWidth(240);
    btnBuscar = new QPushButton(QStringLiteral("Buscar"), this);
    btnBuscar->setObjectName(QStringLiteral("btnBuscar"));
    auto* filtros = new QGridLayout;
    Celula(filtros, 0, 0, QStringLiteral("Filtros:"), cmbFiltro);
    Celula(filtros, 0, 1, QStringLiteral("Pesquisar por:"), edtPesquisa);
    Celula(filtros, 0, 2, QStringLiteral("Loja:"), cmbLoja);
    filtros->addWidget(btnBuscar, 1, 3);

    lsvEmissoes =
            NovaLista(this, "lsvEmissoes",
                      {QStringLiteral("Nº da NFe"), QStringLiteral("Série"), QStringLiteral("CFOP"),
                       QStringLiteral("Situação"), QStringLiteral("Chave NFe"),
                       QStringLiteral("Dt. Registro"), QStringLiteral("Emitente"),
                       QStringLiteral("Destinatário"), QStringLiteral("ID da Nota")});
    lsvEmissoes->setColumnWidth(1, 40);
    lsvEmissoes->setSelectionMode(QAbstractItemView::SingleSelection);
    lsvEmissoes->setContextMenuPolicy(Qt::ActionsContextMenu);
    mniCopiarID = new QAction(QStringLiteral("Copiar ID da Nota"), lsvEmissoes);
    mniCopiarID->setObjectName(QStringLiteral("mniCopiarID"));
    lsvEmissoes->addAction(mniCopiarID);

    auto* lay = new QVBoxLayout(this);
    lay->addLayout(filtros);
    lay->addWidget(lsvEmissoes, 1);
}

void TNotaFiscalEmissoes::liga() {
    TfrmSimples& f = m_nota.Form();
    f.Liga(btnBuscar, &QPushButton::clicked, [this] { btnBuscarClick(); });
    f.Liga(mniCopiarID, &QAction::triggered, [this] {
        Linha l;
        if (linhaSelecionada(l)) QApplication::clipboard()->setText(l.dsIDNota);
    });
    f.Liga(lsvEmissoes, &QTreeWidget::itemSelectionChanged, [this] {
        const QTreeWidgetItem* it = lsvEmissoes->currentItem();
        emit NotaEscolhida(it && it->isSelected() ? it->data(cNumero, rIdNFe).toInt() : 0);
    });
    f.Liga(cmbFiltro, &QComboBox::currentIndexChanged, [this] {
        if (cmbFiltro->currentIndex() == FiltroData)
            edtPesquisa->setInputMask(QStringLiteral("\\De: 99/99/9999  \\até:  99/99/9999;_"));
        else {
            edtPesquisa->setInputMask(QString());
            edtPesquisa->clear();
        }
    });
}

void TNotaFiscalEmissoes::MontaFiltroLoja(int idLoja) {
    if (!m_lojasMontadas) {
        m_qry->Close();
        m_qry->Parameters.Clear();
        m_qry->SQL.setText(QStringLiteral("SELECT L.idLoja, L.nmLoja FROM tbgLoja L INNER JOIN "
                                          "segUsuarioLoja UL ON UL.idLoja = L.idLoja "
                                          "WHERE UL.idPessoa = :u ORDER BY L.nmLoja"));
        m_qry->ParamByName(QStringLiteral("u")).Value = Local->idUsuario;
        Local->AbreConexao(*m_qry);
        Local->MontaComboBox(QStringLiteral("- LOJA EMITENTE -"), QStringLiteral("idLoja"),
                             QStringLiteral("nmLoja"), cmbLoja, m_qry);
        m_lojasMontadas = true;
    }
    TGeral::LocalizaItemComboBox(cmbLoja, idLoja);
}

void TNotaFiscalEmissoes::MontaEmissoes(int idNFe) {
    db::Query& q = *m_qryEmissoes;
    preparaConsulta(q, idNFe);
    Local->AbreConexao(q);
    const QSignalBlocker b(lsvEmissoes);
    lsvEmissoes->clear();
    for (; !q.Eof(); q.Next()) mostraEmissao(q);
}

// The store's notes: only note idNFe when given, else what the search asks for while browsing.
void TNotaFiscalEmissoes::preparaConsulta(db::Query& q, int idNFe) {
    q.Close();
    q.Parameters.Clear();
    QString sql = QStringLiteral(
            "SELECT NF.idNFe, NF.cdNFE, NF.chNFE, NF.dsIDNota, NF.flENotas, NF.cdSerie, C.idCFOP, "
            "C.cdCFOP, C.flEntrada, NF.dtRegistro, "
            "E.idPessoa AS idEmit, E.nmPessoa AS nmEmit, E.cdCPFCNPJ AS docEmit, D.idPessoa AS "
            "idDest, D.nmPessoa AS nmDest, "
            "D.cdCPFCNPJ AS docDest, COALESCE(NF.idSituacaoNFe, 0) AS idSituacaoNFe, "
            "COALESCE(S.nmSituacaoNFe, 'Não Enviada') AS nmSituacaoNFe, COALESCE(S.dsCor, '0') AS "
            "dsCor, "
            "COALESCE(L.idLoja, 0) AS idLojaOrigem, COALESCE(LD.idLoja, 0) AS idLojaDestino, "
            "NF.vlTotalNota, "
            "L.dsIdEmpresaENotas "
            "FROM fisNotaFiscalEletronica NF "
            "INNER JOIN vwPessoa E ON E.idPessoa = NF.idEmitente "
            "INNER JOIN tbgLoja L ON L.idPessoaJuridica = NF.idEmitente "
            "INNER JOIN vwPessoa D ON D.idPessoa = NF.idDestinatario "
            "INNER JOIN fisCFOP C ON C.idCFOP = NF.idCFOP "
            "LEFT JOIN tbgLoja LD ON LD.idLoja = (SELECT MIN(X.idLoja) FROM tbgLoja X WHERE "
            "X.idPessoaJuridica = NF.idDestinatario) "
            "LEFT JOIN fisSituacaoNFe S ON S.idSituacaoNFe = NF.idSituacaoNFe "
            "WHERE L.idLoja = :loja "
            // only a store of the user's, whatever the box holds
            "AND EXISTS (SELECT 1 FROM segUsuarioLoja UL WHERE UL.idLoja = L.idLoja AND "
            "UL.idPessoa = :usuario)");
    q.ParamByName(QStringLiteral("loja")).Value = TGeral::ChaveComboBox(cmbLoja);
    q.ParamByName(QStringLiteral("usuario")).Value = Local->idUsuario;
    const QString texto = db::Dialect::searchText(edtPesquisa->text().trimmed());
    if (idNFe > 0) {
        sql += QStringLiteral(" AND NF.idNFe = :id");
        q.ParamByName(QStringLiteral("id")).Value = idNFe;
    } else if (m_nota.Navegando() && !texto.isEmpty() &&
               !(cmbFiltro->currentIndex() == FiltroData && !DtDe.isValid())) {
        const db::Dialect& d = DM->ADOConnection1->dialect();
        switch (cmbFiltro->currentIndex()) {
        case FiltroCodigo:
            sql += QStringLiteral(" AND ") +
                   d.likeAsTyped(QStringLiteral("NF.cdNFE"), QStringLiteral(":t"));
            q.ParamByName(QStringLiteral("t")).Value = texto;
            break;
        case FiltroChave:
            // Anywhere in the key, the text as text.
            sql += QStringLiteral(" AND ") +
                   d.contains(QStringLiteral("NF.chNFE"), QStringLiteral(":t"));
            q.ParamByName(QStringLiteral("t")).Value = texto;
            break;
        case FiltroData:
            sql += QStringLiteral(" AND NF.dtRegistro >= :de AND NF.dtRegistro < :ate");
            q.ParamByName(QStringLiteral("de")).Value = QDateTime(DtDe, QTime(0, 0));
            q.ParamByName(QStringLiteral("ate")).Value = QDateTime(DtAte.addDays(1), QTime(0, 0));
            break;
        default:
            sql += QStringLiteral(" AND ") +
                   d.likeAsTyped(QStringLiteral("COALESCE(S.nmSituacaoNFe, 'Não Enviada')"),
                                 QStringLiteral(":t"));
            q.ParamByName(QStringLiteral("t")).Value = texto;
            break;
        }
    }
    sql += QStringLiteral(" ORDER BY NF.dtRegistro DESC, NF.idNFe DESC");
    q.SQL.setText(sql);
}

void TNotaFiscalEmissoes::mostraEmissao(db::Query& q) {
    auto campo = [&q](const char* nome) {
        return q.FieldByName(QLatin1String(nome)).AsString().trimmed();
    };
    auto* it = new QTreeWidgetItem(lsvEmissoes);
    const int situacao = q.FieldByName(QStringLiteral("idSituacaoNFe")).AsInteger();
    const QString serie = campo("cdSerie");
    const QDateTime registro = q.FieldByName(QStringLiteral("dtRegistro")).AsDateTime();
    auto parte = [&](const char* nome, const char* doc) {
        const QString d = campo(doc);
        return campo(nome) + QStringLiteral(" - ") +
               (d.size() == 14 ? TGeral::FormataCNPJ(d) : TGeral::FormataCPF(d));
    };
    it->setText(cNumero, campo("cdNFE"));
    it->setText(cSerie, serie.isEmpty()
                                ? QStringLiteral("000")
                                : TGeral::CompletaString(serie, 3, QLatin1Char('0'), false));
    it->setText(cCFOP, campo("cdCFOP"));
    it->setText(cSituacao, campo("nmSituacaoNFe"));
    it->setText(cChave, campo("chNFE"));
    it->setText(cRegistro,
                registro.isValid() ? registro.toString(QStringLiteral("dd/MM/yyyy")) : QString());
    it->setText(cEmitente, parte("nmEmit", "docEmit"));
    it->setText(cDestinatario, parte("nmDest", "docDest"));
    it->setText(cIdNota, campo("dsIDNota"));
    it->setData(cNumero, rIdNFe, q.FieldByName(QStringLiteral("idNFe")).AsInteger());
    it->setData(cNumero, rSituacao, situacao);
    it->setData(cNumero, rIdLoja, q.FieldByName(QStringLiteral("idLojaOrigem")).AsInteger());
    it->setData(cNumero, rEmpresa, campo("dsIdEmpresaENotas"));
    it->setData(cNumero, rENotas, q.FieldByName(QStringLiteral("flENotas")).AsBoolean());
    it->setData(cCFOP, Qt::UserRole, q.FieldByName(QStringLiteral("idCFOP")).AsInteger());
    if (situacao == 0) {
        for (int c = 0; c <= cIdNota; ++c) it->setForeground(c, QColor(128, 128, 128));
    } else {
        QFont f = it->font(cSituacao);
        f.setBold(true);
        it->setFont(cSituacao, f);
        const QColor cor(campo("dsCor"));
        if (cor.isValid()) it->setForeground(cSituacao, cor);
    }
}

QStringList TNotaFiscalEmissoes::OpcoesDeBusca() const {
    QStringList t;
    for (int i = 0; i < cmbFiltro->count(); ++i) t << cmbFiltro->itemText(i);
    return t;
}

void TNotaFiscalEmissoes::Busca(int opcao, const QString& texto) {
    cmbFiltro->setCurrentIndex(opcao);
    edtPesquisa->setText(texto);
    btnBuscarClick();
}

int TNotaFiscalEmissoes::Encontrados() const { return lsvEmissoes->topLevelItemCount(); }

void TNotaFiscalEmissoes::btnBuscarClick() {
    if (cmbFiltro->currentIndex() == FiltroData) {
        const QString t = edtPesquisa->text();
        const QDate de = QDate::fromString(t.mid(4, 10), QStringLiteral("dd/MM/yyyy"));
        const QDate ate = QDate::fromString(t.mid(22, 10), QStringLiteral("dd/MM/yyyy"));
        for (const auto& [data, texto] :
             {std::pair{de, t.mid(4, 10)}, std::pair{ate, t.mid(22, 10)}})
            if (!data.isValid())
                return void(Local->MSG_OK(
                        QStringLiteral("'%1' não é uma data válida.").arg(texto.trimmed()), true));
        DtDe = de;
        DtAte = ate;
    }
    MontaEmissoes();
}

bool TNotaFiscalEmissoes::TemSelecao() const {
    const QTreeWidgetItem* it = lsvEmissoes->currentItem();
    return it && it->isSelected();
}

void TNotaFiscalEmissoes::leLinha(const QTreeWidgetItem* it, Linha& l) {
    l.idNFe = it->data(cNumero, rIdNFe).toInt();
    l.idSituacao = it->data(cNumero, rSituacao).toInt();
    l.idLojaOrigem = it->data(cNumero, rIdLoja).toInt();
    l.EmpresaENotas = it->data(cNumero, rEmpresa).toString();
    l.flENotas = it->data(cNumero, rENotas).toBool();
    l.cdNFe = it->text(cNumero);
    l.cdSerie = it->text(cSerie);
    l.chNFe = it->text(cChave);
    l.dsIDNota = it->text(cIdNota).trimmed();
}

bool TNotaFiscalEmissoes::linhaSelecionada(Linha& l) const {
    QTreeWidgetItem* it = lsvEmissoes->currentItem();
    if (!it || !it->isSelected()) {
        Local->MSG_OK(QStringLiteral("Nenhum registro selecionado!"));
        return false;
    }
    leLinha(it, l);
    return true;
}

bool TNotaFiscalEmissoes::linhaDaNota(int idNFe, Linha& l) const {
    for (int i = 0; i < lsvEmissoes->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* it = lsvEmissoes->topLevelItem(i);
        if (it->data(cNumero, rIdNFe).toInt() != idNFe) continue;
        leLinha(it, l);
        return true;
    }
    return false;
}

void TNotaFiscalEmissoes::aguarde(QToolButton* botao, const std::function<void()>& fn) {
    const QString antes = botao->text();
    botao->setText(QStringLiteral("Aguarde..."));
    botao->repaint();
    try {
        fn();
    } catch (const EAbort&) {
        botao->setText(antes);
        throw;
    } catch (const std::exception& e) {
        Local->MSG_ERRO(e);
    }
    botao->setText(antes);
}

// ------------------------------------------------------------------ send

void TNotaFiscalEmissoes::enviar(const Linha& l, const QString& mensagemSucesso, bool recarrega) {
    const QVariant contribuinte = Local->Volte(
            QStringLiteral("SELECT P.idTipoContribuinteICMS FROM fisNotaFiscalEletronica NF INNER "
                           "JOIN tbgPessoa P ON P.idPessoa = NF.idDestinatario "
                           "WHERE NF.idNFe = :n"),
            QStringLiteral("idTipoContribuinteICMS"), Binds{{QStringLiteral("n"), l.idNFe}},
            QVariant());
    if (contribuinte.isNull() || contribuinte.toString().trimmed().isEmpty())
        return void(
                Local->MSG_OK(QStringLiteral("ERRO: O cliente desta nota fiscal não tem definição "
                                             "se é ou não contribuinte do ICMS! "
                                             "Vá ao cadastro da pessoa e defina esta informação."),
                              true));
    aguarde(m_botoes.enviar, [&] {
        enotas::TNFe nfe(DM->ADOConnection1, m_nota.Gateway());
        // A send whose answer was lost left its id: the gateway is asked
        // first, and only a gateway that holds no such document gets the
        // note again (under a new id).
        const QString anterior =
                Local->Volte(QStringLiteral("SELECT dsIDNota FROM fisNotaFiscalEletronica WHERE "
                                            "idNFe = :n"),
                             QStringLiteral("dsIDNota"), Binds{{QStringLiteral("n"), l.idNFe}},
                             QString())
                        .toString()
                        .trimmed();
        if (!anterior.isEmpty()) {
            enotas::Resultado r;
            QString danfe, xml;
            nfe.ConsultarNFe(anterior, l.idNFe, false, l.EmpresaENotas, danfe, xml, true, &r);
            if (r.status != 404) return;
            db::StoredProc limpa(DM->ADOConnection1,
                                 QStringLiteral("SPUfisNotaFiscalEletronica_dsIDNota"));
            limpa.ParamByName(QStringLiteral("@idNFe")).Value = l.idNFe;
            limpa.ParamByName(QStringLiteral("@dsIDNota")).Value = QString();
            limpa.ExecProc();
        }
        db::StoredProc numero(DM->ADOConnection1,
                              QStringLiteral("SPUfisNotaFiscalEletronica_Numero"));
        numero.ParamByName(QStringLiteral("@idNFe")).Value = l.idNFe;
        numero.ExecProc();
        const QString id = enotas::NovoIdDocumento(*DM->ADOConnection1, QStringLiteral("NFe-"));
        if (id.isEmpty())
            return void(Local->MSG_OK(QStringLiteral("Erro ao gerar o ID da nota fiscal."), true));
        bool enviada = false;
        TDialogMessage::ShowWaitMessage(QStringLiteral("Enviando NFe para a SEFAZ ..."), [&] {
            enviada = nfe.EnviarNFe(id, l.idNFe, false, l.EmpresaENotas);
        });
        if (enviada) Local->MSG_OK(mensagemSucesso);
    });
    if (recarrega) MontaEmissoes(l.idNFe);
}

void TNotaFiscalEmissoes::tbtEnviarClick() {
    Linha l;
    if (!linhaSelecionada(l)) return;
    if (l.idSituacao != 0)
        return void(Local->MSG_OK(QStringLiteral("A NFe selecionada já foi enviada!")));
    enviar(l,
           QStringLiteral("Aguarde uns 5 segundos e clique no botão \"Consultar\" para gravar o "
                          "movimento, caso a nota esteja autorizada."),
           true);
}

// ------------------------------------------------------------------ consult

void TNotaFiscalEmissoes::consultar(const Linha& l, bool recarregaNaEspera) {
    if (l.dsIDNota.isEmpty()) return void(Local->MSG_OK(MsgNFeNaoEnviada));
    QString status;
    aguarde(m_botoes.consultar, [&] {
        TDialogMessage::ShowWaitMessage(QStringLiteral("Consultando NFe na SEFAZ..."), [&] {
            enotas::TNFe nfe(DM->ADOConnection1, m_nota.Gateway());
            QString danfe, xml;
            status =
                    nfe.ConsultarNFe(l.dsIDNota, l.idNFe, false, l.EmpresaENotas, danfe, xml, true);
            if (recarregaNaEspera) MontaEmissoes();
        });
    });
    const int movimentos = nfe::QuantidadeMovimentos(l.idNFe);
    if (status == enotas::StatusAutorizada && movimentos <= 0) GeraMovimento(l.idNFe);
    // A cancel whose stock removal failed is finished by the next consult.
    if (status.compare(QLatin1String("Cancelada"), Qt::CaseInsensitive) == 0 && movimentos > 0)
        CancelaNotaData_RemoviMovimentos(l.idNFe);
    TfrmDetalhesNFe dlg(&m_nota.Form());
    dlg.idNota = l.idNFe;
    Local->ShowModal(dlg);
}

void TNotaFiscalEmissoes::tbtConsultarClick() {
    Linha l;
    if (linhaSelecionada(l)) consultar(l, true);
}

// The gateway's DANFE of the selected note, opened in the browser; the
// button named waits meanwhile.
void TNotaFiscalEmissoes::abreDanfe(QToolButton* botao) {
    Linha l;
    if (!linhaSelecionada(l)) return;
    if (l.idSituacao == 0) return void(Local->MSG_OK(MsgNFeNaoEnviada));
    aguarde(botao, [&] {
        QString danfe, xml;
        TDialogMessage::ShowWaitMessage(QStringLiteral("Gerando o DANFE..."), [&] {
            enotas::TNFe nfe(DM->ADOConnection1, m_nota.Gateway());
            nfe.ConsultarNFe(l.dsIDNota, l.idNFe, false, l.EmpresaENotas, danfe, xml, false);
        });
        if (danfe.startsWith(QLatin1String("https://"))) QDesktopServices::openUrl(QUrl(danfe));
    });
}

void TNotaFiscalEmissoes::tbtDANFEClick() { abreDanfe(m_botoes.danfe); }
void TNotaFiscalEmissoes::mniImprimirCartaClick() { abreDanfe(m_botoes.consultar); }

void TNotaFiscalEmissoes::mniNovaCartaClick() {
    Linha l;
    if (!linhaSelecionada(l)) return;
    if (l.idSituacao != 1)
        return void(Local->MSG_OK(
                QStringLiteral("Só é possível emitir Carta de uma nota autorizada!")));
    if (!l.flENotas)
        return void(Local->MSG_OK(QStringLiteral(
                "Não é possível emitir Carta de Correção para essa nota porque ela não foi enviada "
                "através do ENotas.")));
    TfrmCartaCorrecao dlg(&m_nota.Form());
    dlg.idNota = l.idNFe;
    if (Local->ShowModal(dlg) != mrOk) return void(Local->MSG_OK(MsgNFeCancelado, true));
    const QString correcao = dlg.mmoCorrecao->toPlainText().trimmed();
    aguarde(m_botoes.carta, [&] {
        enotas::TNFe nfe(DM->ADOConnection1, m_nota.Gateway());
        nfe.EnviarCartaCorrecao(l.dsIDNota, l.idNFe, false, l.EmpresaENotas, correcao);
    });
}

// ------------------------------------------------------------------ cancel and void

void TNotaFiscalEmissoes::tbtCancelarNFeClick() {
    Linha l;
    if (!linhaSelecionada(l)) return;
    if (l.idSituacao != 1)
        return void(Local->MSG_OK(QStringLiteral("Só é possível cancelar uma nota autorizada!")));
    aguarde(m_botoes.cancelar, [&] {
        TfrmCancelaInutilizaNF dlg(&m_nota.Form());
        dlg.ChaveID = QString::number(l.idNFe);
        dlg.flInutilizando = false;
        if (Local->ShowModal(dlg) != mrOk) return void(Local->MSG_OK(MsgNFeCancelado, true));
        const int idNFe = dlg.qryDados && dlg.qryDados->Active() && !dlg.qryDados->IsEmpty()
                                  ? dlg.qryDados->FieldByName(QStringLiteral("idNFe")).AsInteger()
                                  : l.idNFe;
        enotas::TNFe nfe(DM->ADOConnection1, m_nota.Gateway());
        if (!nfe.CancelaNFe(l.dsIDNota, idNFe, false, l.EmpresaENotas, dlg.Justificativa))
            return void(Local->MSG_OK(QStringLiteral("Erro ao cancelar!"), true));
        QString danfe, xml;
        nfe.ConsultarNFe(l.dsIDNota, idNFe, false, l.EmpresaENotas, danfe, xml, true);
        CancelaNotaData_RemoviMovimentos(idNFe);
        MontaEmissoes();
    });
}

void TNotaFiscalEmissoes::tbtInutilizarClick() {
    Linha l;
    if (!linhaSelecionada(l)) return;
    if (l.idSituacao != 5)
        return void(Local->MSG_OK(QStringLiteral("Só é possível inutilizar notas rejeitadas!")));
    const int numero = l.cdNFe.toInt();
    aguarde(m_botoes.inutilizar, [&] {
        TfrmCancelaInutilizaNF dlg(&m_nota.Form());
        dlg.ChaveID = QString::number(m_nota.Nota());
        dlg.flInutilizando = true;
        if (Local->ShowModal(dlg) != mrOk) return void(Local->MSG_OK(MsgNFeCancelado));
        const QString id = enotas::NovoIdInutilizacaoNFe(*DM->ADOConnection1);
        if (id.isEmpty())
            return void(Local->MSG_OK(QStringLiteral("Erro ao gerar o ID da inutilização."), true));
        enotas::TNFe nfe(DM->ADOConnection1, m_nota.Gateway());
        const enotas::ResultadoInutilizacao r = nfe.InutilizarFaixaNumeracao(
                id, l.cdSerie, numero, numero, false, l.EmpresaENotas, dlg.Justificativa,
                Local->idUsuario, Local->DataServidor());
        if (!r.texto.isEmpty())
            return void(Local->MSG_OK(QStringLiteral("Houve um Erro:\r\r") + r.texto));
        Local->MSG_OK(QStringLiteral("Nota fiscal eletrônica inutilizada com sucesso!"));
        const int idNFe = dlg.qryDados && dlg.qryDados->Active() && !dlg.qryDados->IsEmpty()
                                  ? dlg.qryDados->FieldByName(QStringLiteral("idNFe")).AsInteger()
                                  : l.idNFe;
        QString danfe, xml;
        nfe.ConsultarNFe(l.dsIDNota, idNFe, false, l.EmpresaENotas, danfe, xml, true);
        MontaEmissoes();
    });
}

void TNotaFiscalEmissoes::mniInutilizarFaixaClick() {
    if (!Local->PossuiOperacao(OpInutilizarFaixa)) return;
    TfrmInutilizaNfe dlg(&m_nota.Form());
    dlg.idLoja = TGeral::ChaveComboBox(cmbLoja);
    dlg.Config = m_nota.Gateway();
    if (Local->ShowModal(dlg) != mrOk) return;
    MontaEmissoes();
    emit FaixaInutilizada();
}

// ------------------------------------------------------------------ stock

void TNotaFiscalEmissoes::mniGerarMovimentoClick() {
    if (!Local->PossuiOperacao(OpGerarMovimento)) return;
    Linha l;
    if (linhaSelecionada(l)) GeraMovimento(l.idNFe);
}

void TNotaFiscalEmissoes::GeraMovimento(int idNFe) {
    nfe::Movimento m = nfe::Movimento::SemItens;
    try {
        m = nfe::GeraMovimento(idNFe);
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception& e) {
        return void(Local->MSG_OK(
                QStringLiteral("Erro ao gravar movimento\r\r") + ivelo::exceptionMessage(e), true));
    }
    if (m == nfe::Movimento::SemItens)
        return void(Local->MSG_OK(QStringLiteral("Não foi possivel gravar o movimento"), true));
    if (m == nfe::Movimento::JaGerado)
        return void(Local->MSG_OK(QStringLiteral("A movimentação já foi gerada para essa NFe")));
    emit MovimentoGerado();
}

bool TNotaFiscalEmissoes::CancelaNotaData_RemoviMovimentos(int idNFe) {
    try {
        nfe::CancelaNotaData_RemoviMovimentos(idNFe);
        return true;
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception& e) {
        // The note stays cancelled at SEFAZ; its movements are left whole and
        // the next consult removes them.
        Local->MSG_OK(QStringLiteral("A NFe foi cancelada, mas os movimentos de estoque não foram "
                                     "removidos:\r\r") +
                              ivelo::exceptionMessage(e) +
                              QStringLiteral("\r\rConsulte a NFe para tentar novamente."),
                      true);
        return false;
    }
}

// ------------------------------------------------------------------ the sale's note

bool TNotaFiscalEmissoes::EmiteNotaVenda(int idNFe, int idLoja) {
    MontaFiltroLoja(idLoja);
    MontaEmissoes(idNFe);
    Linha l;
    if (!linhaDaNota(idNFe, l)) return false;
    if (l.idSituacao == 1)
        Local->MSG_OK(QStringLiteral("A NFe selecionada já foi enviada!"));
    else
        enviar(l, QStringLiteral("Nota Fiscal Emitada com Sucesso."), false);
    // The gateway takes a moment to process the note; the window keeps
    // painting meanwhile and takes no input.
    TDialogMessage::ShowWaitMessage(QStringLiteral("Consultando NFe na SEFAZ..."), [] {
        if (PausaConsultaVendaMs <= 0) return;
        QEventLoop espera;
        QTimer::singleShot(PausaConsultaVendaMs, &espera, &QEventLoop::quit);
        espera.exec(QEventLoop::ExcludeUserInputEvents);
    });
    MontaEmissoes(idNFe);
    if (linhaDaNota(idNFe, l)) consultar(l, false);
    return true;
}
