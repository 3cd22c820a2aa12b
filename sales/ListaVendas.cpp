#include "ListaVendas.h"
#include "core/Icones.h"
#include "platform/db/Dialect.h"
#include "platform/db/Query.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>

using namespace Qt::StringLiterals;

namespace vendas {

namespace {

// Pictures of the list's fiscal-status column, in the legend's order.
enum ImagemStatus { NaoEmitido, Cancelado, Emitido, EmitidoComErro, VendaInativa };

QIcon imagemStatus(int imagem) {
    switch (imagem) {
    case Cancelado: return Icones::DoTema("dialog-cancel", QStyle::SP_DialogCancelButton);
    case Emitido: return Icones::DoTema("dialog-ok-apply", QStyle::SP_DialogApplyButton);
    case EmitidoComErro: return Icones::DoTema("dialog-warning", QStyle::SP_MessageBoxWarning);
    case VendaInativa: return Icones::DoTema("edit-delete", QStyle::SP_TrashIcon);
    default: return Icones::DoTema("document-new", QStyle::SP_FileIcon);
    }
}

// The picture of a row: a cancelled or deactivated sale, else its fiscal document's situation.
int imagemDaLinha(int idStatus, int situacao) {
    if (idStatus == 3 || idStatus == 4) return VendaInativa;
    switch (situacao) {
    case 1: return Emitido;
    case 2: return Cancelado;
    case 0: return NaoEmitido;
    default: return EmitidoComErro;
    }
}

} // namespace

QString ConsultaLista(const db::Dialect& d) {
    // Totals of the sale's lines; the other columns come from the sale view,
    // the customer, the addresses, the shop and the seller.
    return QStringLiteral(
                   "SELECT V.idVenda, V.cdVenda, V.dtVenda, V.dtVenda AS Data, V.dtFaturamento, "
                   "%1 || ' - ' || P.nmPessoa AS nmPessoa, COALESCE(V.nmFavorecido, P.nmPessoa) AS "
                   "Cliente, V.idPessoa, "
                   "PF.dsApelido, PF.nmMae, PF.nmPai, PF.vlRemuneracao, P.nmRazaoSocial, "
                   "P.cdCPFCNPJ, PF.flMasculino, PF.cdRG, "
                   "PF.dtNascimento, PF.idEstadoCivil, PF.idProfissao, P.dsEmail, P.cdTelefoneC1, "
                   "P.cdTelefoneC2, "
                   "P.cdTelefoneFixo, PF.idCidadeNascimento, CN.idEstado AS idEstadoNascimento, "
                   "V.flPessoaFisica, "
                   "E.idBairro, E.nmBairro, E.idCidade, E.nmCidade, E.idEstado, E.nmEstado, "
                   "E.nmLogradouro, E.cdCEP, "
                   "P.nnEndereco, P.dsComplemento, P.idLogradouro, V.idVendedor, V.idConsultor, "
                   "V.idConvenio, V.idTipoVenda, "
                   "V.idUsuario, V.idStatus, V.nmStatus, V.nmFavorecido, V.idUnidade, "
                   "COALESCE((SELECT SUM(VP.qtProduto) FROM tbgVendaProduto VP WHERE VP.idVenda = "
                   "V.idVenda), 0) AS qtProdutos, "
                   "COALESCE((SELECT SUM(VP.qtProduto * VP.vlVenda - VP.vlDesconto) FROM "
                   "tbgVendaProduto VP "
                   "WHERE VP.idVenda = V.idVenda), 0) AS vlFinal, "
                   "V.idTipoFormaPagamento, V.idAvalista1, V.idAvalista2, V.idTipoCobranca, "
                   "V.idVendedorZorvi, V.idNFe, "
                   "E.nmCidade || ', ' || E.sgEstado AS Cidade, "
                   "CASE WHEN V.flPessoaFisica = 1 THEN 'Pessoa Física' ELSE 'Pessoa Jurídica' END "
                   "AS Tipo, "
                   "L.idLoja, L.nmLoja, PL.idParametroEmpresa, SA.nmStatusAdimplencia, "
                   "U.NomeEUsuario, P.flNegativada, "
                   "CASE WHEN EXISTS (SELECT 1 FROM segUsuario F WHERE F.idPessoa = V.idPessoa) "
                   "THEN 1 ELSE 0 END AS flFuncionario, "
                   "L.QtdDiasRetroativoVenda, L.flENotas, V.cdCupom, V.chCupom, V.nmTipo, "
                   "V.flCupomEmitido "
                   "FROM vwDetalhamentoVenda V "
                   "INNER JOIN vwPessoa P ON P.idPessoa = V.idPessoa "
                   "LEFT JOIN tbgPessoaFisica PF ON PF.idPessoa = V.idPessoa "
                   "LEFT JOIN tbgCidade CN ON CN.idCidade = PF.idCidadeNascimento "
                   "LEFT JOIN vwEndereco E ON E.idLogradouro = P.idLogradouro "
                   "INNER JOIN tbgLoja L ON L.idLoja = V.idLoja "
                   "LEFT JOIN tbgParametrosEmpresaLoja PL ON PL.idLoja = L.idLoja "
                   "LEFT JOIN tbgStatusAdimplencia SA ON SA.idStatusAdimplencia = "
                   "V.idStatusAdimplencia "
                   "LEFT JOIN vwUsuario U ON U.idUsuario = V.idVendedor "
                   "INNER JOIN segUsuarioLoja UL ON UL.idLoja = V.idLoja")
            .arg(d.castText(u"P.cdPessoa"_s));
}

QVariant ImagemDaLinha(const db::Query& q, int linha) {
    const int status = q.fieldIndex(u"idStatus"_s);
    const int situacao = q.fieldIndex(u"flCupomEmitido"_s);
    if (status < 0 || situacao < 0) return {};
    return imagemStatus(
            imagemDaLinha(q.value(linha, status).toInt(), q.value(linha, situacao).toInt()));
}

QWidget* NovaLegenda(QWidget* pai) {
    auto* legenda = new QFrame(pai);
    legenda->setObjectName(u"pnlLegenda"_s);
    auto* l = new QHBoxLayout(legenda);
    l->setContentsMargins(4, 0, 4, 0);
    auto item = [&](int imagem, const QString& texto) {
        auto* figura = new QLabel(legenda);
        figura->setPixmap(imagemStatus(imagem).pixmap(16, 16));
        l->addWidget(figura);
        l->addWidget(new QLabel(texto, legenda));
    };
    l->addWidget(new QLabel(u"Status CFE:"_s, legenda));
    item(NaoEmitido, u"Não Emitido"_s);
    item(Cancelado, u"Cancelado"_s);
    item(Emitido, u"Emitido"_s);
    item(EmitidoComErro, u"Emitido com erro"_s);
    l->addSpacing(24);
    l->addWidget(new QLabel(u"Status Venda:"_s, legenda));
    item(VendaInativa, u"Cancelada / Desativada"_s);
    l->addStretch();
    return legenda;
}

} // namespace vendas
