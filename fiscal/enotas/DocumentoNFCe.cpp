/*
 * Turns a filled DocumentoNFCe into the compact JSON body of a send. json() assembles the top
 * level and hands the payments, the customer and each item to helpers, which read the document
 * without changing it and branch on its variant where the coupon and the NFC-e differ. The helpers
 * share no state, so the values must already be complete and computed when json() is called. The
 * percentage functions at the end stand apart from the writing, except that the item helper uses
 * TextoPercentual for the coupon's tax estimate.
 */
#include "DocumentoNFCe.h"

namespace enotas {

namespace {

// Builds the "pedido" object: one entry per payment, in the order of the list, under a fixed sale
// in person paid at once. With no payments the "formas" list is written empty.
Json blocoPagamentos(const DocumentoNFCe& d) {
    Json formas = Json::lista();
    for (const PagamentoDoc& p : d.pagamentos) {
        const QString tipo = p.tipo.value_or(QStringLiteral("Outros"));
        Json f = Json::objeto();
        f.add(QStringLiteral("tipo"), Json::texto(tipo));
        // The description goes out only for "Outros", whether that was the stored type or the
        // fallback for a missing one. Payments of a named type leave the key out.
        if (tipo == QLatin1String("Outros"))
            f.add(QStringLiteral("descricao"), Json::texto(p.descricao));
        // The coupon rounds to cents first, the NFC-e keeps the four decimals: 12.3456 goes out as
        // 12.35 in a coupon and as 12.3456 in an NFC-e.
        if (d.variante == Variante::Cupom)
            f.add(QStringLiteral("valor"), Json::numero(p.valor.roundedToCents(), 2));
        else
            f.add(QStringLiteral("valor"), Json::numero(p.valor, 4));
        // Only the two card types carry the card network. "999" stands in when a coupon's terminal
        // has none or an empty one, and in each NFC-e, whose cdRede is not looked at.
        if (tipo == QLatin1String("CartaoDeCredito") || tipo == QLatin1String("CartaoDeDebito")) {
            const QString rede = d.variante == Variante::Cupom && p.cdRede && !p.cdRede->isEmpty()
                                         ? *p.cdRede
                                         : QStringLiteral("999");
            f.add(QStringLiteral("credenciadoraCartao"),
                  Json::objeto()
                          .add(QStringLiteral("tipoIntegracaoPagamento"),
                               Json::texto(QStringLiteral("NaoIntegradoAoSistemaDeGestao")))
                          .add(QStringLiteral("codigoCredenciadoraCartao"), Json::texto(rede)));
        }
        formas.append(f);
    }
    return Json::objeto()
            .add(QStringLiteral("presencaConsumidor"),
                 Json::texto(QStringLiteral("OperacaoPresencial")))
            .add(QStringLiteral("pagamento"),
                 Json::objeto()
                         .add(QStringLiteral("tipo"),
                              Json::texto(QStringLiteral("PagamentoAVista")))
                         .add(QStringLiteral("formas"), formas));
}

Json endereco(const ClienteDoc& c, bool maiusculas) {
    // Upper case applies to the written parts of the address; the number and the postal code skip
    // this helper and go out as they were read.
    auto t = [maiusculas](const QString& s) { return Json::texto(maiusculas ? s.toUpper() : s); };
    return Json::objeto()
            .add(QStringLiteral("pais"), Json::texto(QStringLiteral("Brasil")))
            .add(QStringLiteral("uf"), t(c.uf))
            .add(QStringLiteral("cidade"), t(c.cidade))
            .add(QStringLiteral("logradouro"), t(c.logradouro))
            .add(QStringLiteral("numero"), Json::texto(c.numero))
            .add(QStringLiteral("complemento"), t(c.complemento))
            .add(QStringLiteral("bairro"), t(c.bairro))
            .add(QStringLiteral("cep"), Json::texto(c.cep));
}

// Keeps the length, so a trace still tells an 11-digit CPF from a 14-digit CNPJ, and leaves an
// empty document empty, so a missing one stays visible.
QString documentoMascarado(const QString& doc) {
    if (doc.isEmpty()) return doc;
    return QString(doc.size(), QLatin1Char('*'));
}

// The branches differ in more than values: the coupon leaves out a missing e-mail or phone, while
// the NFC-e writes them as empty text. They also add their keys in a different order; keep each
// order, since the output is meant to be compared with reference files.
Json blocoCliente(const DocumentoNFCe& d, bool mascara) {
    const ClienteDoc& c = d.cliente;
    const QString doc = mascara ? documentoMascarado(c.cpfCnpj) : c.cpfCnpj;
    Json o = Json::objeto();
    if (d.variante == Variante::Cupom) {
        o.add(QStringLiteral("tipoPessoa"), Json::texto(c.tipoPessoa));
        o.add(QStringLiteral("nome"), Json::texto(c.nome));
        if (c.email) o.add(QStringLiteral("email"), Json::texto(*c.email));
        if (c.telefone) o.add(QStringLiteral("telefone"), Json::texto(*c.telefone));
        o.add(QStringLiteral("cpfCnpj"), Json::texto(doc));
        o.add(QStringLiteral("endereco"), endereco(c, true));
    } else {
        o.add(QStringLiteral("endereco"), endereco(c, false));
        o.add(QStringLiteral("tipoPessoa"), Json::texto(c.tipoPessoa));
        o.add(QStringLiteral("nome"), Json::texto(c.nome));
        o.add(QStringLiteral("email"), Json::texto(c.email.value_or(QString())));
        o.add(QStringLiteral("cpfCnpj"), Json::texto(doc));
        o.add(QStringLiteral("telefone"), Json::texto(c.telefone.value_or(QString())));
    }
    return o;
}

Json blocoItem(const DocumentoNFCe& d, const ItemDoc& i) {
    const bool cupom = d.variante == Variante::Cupom;
    Json o = Json::objeto();
    o.add(QStringLiteral("cfop"), Json::texto(i.cfop));
    o.add(QStringLiteral("codigo"), Json::texto(i.codigo));
    o.add(QStringLiteral("descricao"), Json::texto(i.descricao.toUpper()));
    o.add(QStringLiteral("ncm"), Json::texto(i.ncm));
    o.add(QStringLiteral("quantidade"),
          cupom ? Json::inteiro(i.quantidade.toPlainString(0).toLongLong())
                : Json::numero(i.quantidade, 4));
    o.add(QStringLiteral("unidadeMedida"), Json::texto(i.unidade));
    o.add(QStringLiteral("valorUnitario"), Json::numero(i.valorUnitario, 4));
    o.add(QStringLiteral("descontos"), Json::numero(i.descontos, 4));
    o.add(QStringLiteral("outrasDespesas"), Json::inteiro(0));
    Json icms = Json::objeto();
    icms.add(QStringLiteral("situacaoTributaria"), Json::texto(i.csosn));
    icms.add(QStringLiteral("origem"), Json::texto(i.origem));
    if (cupom)
        icms.add(QStringLiteral("aliquota"), Json::texto(DecimalSemZeros(i.aliquotaICMS, 4)));
    // The coupon sends its tax estimate as text and the NFC-e sends the integer 0, so an NFC-e
    // item's percentual field has no effect on the body. The ICMS rate above is likewise written
    // for coupons only.
    const Json percentual = cupom ? Json::texto(TextoPercentual(i.percentual)) : Json::inteiro(0);
    o.add(QStringLiteral("impostos"),
          Json::objeto()
                  .add(QStringLiteral("percentualAproximadoTributos"),
                       Json::objeto()
                               .add(QStringLiteral("simplificado"),
                                    Json::objeto().add(QStringLiteral("percentual"), percentual))
                               .add(QStringLiteral("fonte"), Json::texto(QStringLiteral("IBPT"))))
                  .add(QStringLiteral("icms"), icms)
                  .add(QStringLiteral("pis"),
                       Json::objeto().add(QStringLiteral("situacaoTributaria"),
                                          Json::texto(i.cstPis)))
                  .add(QStringLiteral("cofins"),
                       Json::objeto().add(QStringLiteral("situacaoTributaria"),
                                          Json::texto(i.cstCofins))));
    return o;
}

} // namespace

// The trace and the real body come from this same path, so they differ in nothing but the masked
// document. A body made with paraDiagnostico must not be sent, as its cpfCnpj holds asterisks.
QByteArray DocumentoNFCe::json(bool paraDiagnostico) const {
    Json itensJson = Json::lista();
    for (const ItemDoc& i : itens) itensJson.append(blocoItem(*this, i));
    return Json::objeto()
            .add(QStringLiteral("id"), Json::texto(id))
            .add(QStringLiteral("ambienteEmissao"),
                 Json::texto(homologacao ? QStringLiteral("homologacao")
                                         : QStringLiteral("producao")))
            .add(QStringLiteral("naturezaOperacao"), Json::texto(naturezaOperacao))
            .add(QStringLiteral("enviarPorEmail"), Json::booleano(false))
            .add(QStringLiteral("pedido"), blocoPagamentos(*this))
            .add(QStringLiteral("cliente"), blocoCliente(*this, paraDiagnostico))
            .add(QStringLiteral("itens"), itensJson)
            .add(QStringLiteral("informacoesAdicionais"), Json::texto(QString()))
            .compacto();
}

// For example, 250.00 at 12.5 percent gives 31.25.
Currency AplicaPercentual(Currency valor, Currency percentual) {
    return valor.percent(percentual, 4);
}

Currency Percentual(Currency parte, Currency total) {
    // Without this test an item or sale with a total of zero would divide by zero.
    if (total.raw() == 0) return {};
    // Both raw values carry the same scale, which cancels in the division; the extra Scale puts
    // the result back into Currency's raw form. A part of 5.00 in a total of 40.00 gives 12.5.
    return parte.mulDiv(100 * Currency::Scale, total.raw(), 4);
}

QString TextoPercentual(Currency p) { return DecimalSemZeros(p, 2); }

} // namespace enotas
