#include "LeituraNFe.h"

#include <QFile>
#include <QHash>
#include <QXmlStreamReader>
#include <memory>

namespace {

constexpr int ProfundidadeMaxima = 32;
constexpr qint64 TamanhoMaximo = 20 * 1024 * 1024;

// The file as a small tree of elements by local name (the NF-e namespace
// is the only one a note uses).
struct NoXml {
    QString nome;
    QString texto;
    QHash<QString, QString> atributos;
    std::vector<std::unique_ptr<NoXml>> filhos;

    const NoXml* filho(const QString& n) const {
        for (const auto& f : filhos)
            if (f->nome == n) return f.get();
        return nullptr;
    }
    const NoXml* caminho(std::initializer_list<const char*> nomes) const {
        const NoXml* no = this;
        for (const char* n : nomes) {
            if (!no) return nullptr;
            no = no->filho(QLatin1String(n));
        }
        return no;
    }
    QString valor(std::initializer_list<const char*> nomes) const {
        const NoXml* no = caminho(nomes);
        return no ? no->texto.trimmed() : QString();
    }
    // The first descendant with that name, depth first.
    const NoXml* busca(const QString& n) const {
        for (const auto& f : filhos) {
            if (f->nome == n) return f.get();
            if (const NoXml* achado = f->busca(n)) return achado;
        }
        return nullptr;
    }
};

std::unique_ptr<NoXml> arvore(const QByteArray& xml) {
    if (xml.size() > TamanhoMaximo)
        throw ErroLeituraNFe(QStringLiteral("Arquivo XML grande demais para uma NF-e."));
    QXmlStreamReader r(xml);
    std::unique_ptr<NoXml> raiz;
    std::vector<NoXml*> pilha;
    while (!r.atEnd()) {
        switch (r.readNext()) {
        case QXmlStreamReader::DTD:
        case QXmlStreamReader::EntityReference:
            throw ErroLeituraNFe(QStringLiteral("Arquivo XML com DTD ou entidades não é aceito."));
        case QXmlStreamReader::StartElement: {
            if (static_cast<int>(pilha.size()) >= ProfundidadeMaxima)
                throw ErroLeituraNFe(QStringLiteral("Arquivo XML com elementos aninhados demais."));
            auto no = std::make_unique<NoXml>();
            no->nome = r.name().toString();
            for (const QXmlStreamAttribute& a : r.attributes())
                no->atributos.insert(a.name().toString(), a.value().toString());
            NoXml* p = no.get();
            if (pilha.empty()) {
                if (raiz) throw ErroLeituraNFe(QStringLiteral("Arquivo XML inválido."));
                raiz = std::move(no);
            } else {
                pilha.back()->filhos.push_back(std::move(no));
            }
            pilha.push_back(p);
            break;
        }
        case QXmlStreamReader::EndElement: pilha.pop_back(); break;
        case QXmlStreamReader::Characters:
            if (!pilha.empty()) pilha.back()->texto += r.text();
            break;
        default: break;
        }
    }
    if (r.hasError())
        throw ErroLeituraNFe(QStringLiteral("Arquivo XML inválido: ") + r.errorString());
    if (!raiz) throw ErroLeituraNFe(QStringLiteral("Arquivo XML vazio."));
    return raiz;
}

// An amount, quantity or rate of the layout: at most four decimals (its
// quantities have four, amounts two, rates up to four), never rounded here.
Currency dinheiroXml(const NoXml* no, const char* campo) {
    const QString t = no ? no->valor({campo}) : QString();
    if (t.isEmpty()) return {};
    const qsizetype ponto = t.indexOf(u'.');
    Currency c;
    if ((ponto >= 0 && t.size() - ponto - 1 > 4) || !Currency::parse(t, c))
        throw ErroLeituraNFe(
                QStringLiteral("Valor inválido no XML (%1): %2").arg(QLatin1String(campo), t));
    return c;
}

// A unit value: up to ten decimals, kept whole.
ValorUnitario unitarioXml(const NoXml* no, const char* campo) {
    const QString t = no ? no->valor({campo}) : QString();
    ValorUnitario v;
    if (t.isEmpty()) return v;
    if (!ValorUnitario::parse(t, v))
        throw ErroLeituraNFe(
                QStringLiteral("Valor inválido no XML (%1): %2").arg(QLatin1String(campo), t));
    return v;
}

QDateTime dataHoraXml(const QString& t) {
    if (t.isEmpty()) return {};
    QDateTime d = QDateTime::fromString(t, Qt::ISODateWithMs);
    if (!d.isValid()) d = QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd"));
    // Shown as the note's own wall-clock time, whatever the workstation's zone.
    return d.isValid() ? QDateTime(d.date(), d.time()) : QDateTime();
}

ParteNFeXml parte(const NoXml* no, const char* endereco) {
    ParteNFeXml p;
    if (!no) return p;
    p.CNPJ = no->valor({"CNPJ"});
    p.CPF = no->valor({"CPF"});
    p.xNome = no->valor({"xNome"});
    p.xFant = no->valor({"xFant"});
    p.IE = no->valor({"IE"});
    p.IEST = no->valor({"IEST"});
    p.IM = no->valor({"IM"});
    p.email = no->valor({"email"});
    if (const NoXml* e = no->filho(QLatin1String(endereco))) {
        p.endereco = {e->valor({"xLgr"}),    e->valor({"nro"}),  e->valor({"xCpl"}),
                      e->valor({"xBairro"}), e->valor({"cMun"}), e->valor({"xMun"}),
                      e->valor({"UF"}),      e->valor({"CEP"}),  e->valor({"fone"})};
    }
    return p;
}

} // namespace

NFeXml LeNFeXml(const QByteArray& xml) {
    const std::unique_ptr<NoXml> raiz = arvore(xml);
    const NoXml* inf = raiz->nome == QLatin1String("infNFe")
                               ? raiz.get()
                               : raiz->busca(QStringLiteral("infNFe"));
    if (!inf) throw ErroLeituraNFe(QStringLiteral("O arquivo não é uma NF-e (sem infNFe)."));
    NFeXml n;
    QString id = inf->atributos.value(QStringLiteral("Id")).trimmed();
    if (id.startsWith(QLatin1String("NFe"), Qt::CaseInsensitive)) id = id.mid(3);
    n.chave = id;

    n.cUF = inf->valor({"ide", "cUF"});
    n.natOp = inf->valor({"ide", "natOp"});
    n.mod = inf->valor({"ide", "mod"});
    n.serie = inf->valor({"ide", "serie"});
    n.nNF = inf->valor({"ide", "nNF"});
    n.tpNF = inf->valor({"ide", "tpNF"});
    n.tpAmb = inf->valor({"ide", "tpAmb"});
    n.finNFe = inf->valor({"ide", "finNFe"});
    n.dhEmi = dataHoraXml(inf->valor({"ide", "dhEmi"}));
    if (!n.dhEmi.isValid()) n.dhEmi = dataHoraXml(inf->valor({"ide", "dEmi"}));
    n.dhSaiEnt = dataHoraXml(inf->valor({"ide", "dhSaiEnt"}));
    n.emitente = parte(inf->filho(QStringLiteral("emit")), "enderEmit");
    n.CRT = inf->valor({"emit", "CRT"});
    n.destinatario = parte(inf->filho(QStringLiteral("dest")), "enderDest");

    for (const auto& f : inf->filhos) {
        if (f->nome != QLatin1String("det")) continue;
        ItemNFeXml it;
        it.nItem = f->atributos.value(QStringLiteral("nItem")).toInt();
        const NoXml* p = f->filho(QStringLiteral("prod"));
        if (p) {
            it.cProd = p->valor({"cProd"});
            it.cEAN = p->valor({"cEAN"});
            it.xProd = p->valor({"xProd"});
            it.NCM = p->valor({"NCM"});
            it.CEST = p->valor({"CEST"});
            it.CFOP = p->valor({"CFOP"});
            it.uCom = p->valor({"uCom"});
            it.qCom = dinheiroXml(p, "qCom");
            it.vUnCom = unitarioXml(p, "vUnCom");
            it.qTrib = dinheiroXml(p, "qTrib");
            it.vUnTrib = unitarioXml(p, "vUnTrib");
            it.vProd = dinheiroXml(p, "vProd");
            it.vDesc = dinheiroXml(p, "vDesc");
            it.vFrete = dinheiroXml(p, "vFrete");
            it.vOutro = dinheiroXml(p, "vOutro");
        }
        if (const NoXml* icms = f->caminho({"imposto", "ICMS"}); icms && !icms->filhos.empty()) {
            const NoXml* g = icms->filhos.front().get();
            it.orig = g->valor({"orig"});
            it.CST = g->valor({"CST"});
            if (it.CST.isEmpty()) it.CST = g->valor({"CSOSN"});
            it.vBC = dinheiroXml(g, "vBC");
            it.pICMS = dinheiroXml(g, "pICMS");
            it.vICMS = dinheiroXml(g, "vICMS");
            it.vBCST = dinheiroXml(g, "vBCST");
            it.vICMSST = dinheiroXml(g, "vICMSST");
        }
        if (const NoXml* ipi = f->caminho({"imposto", "IPI", "IPITrib"})) {
            it.vIPI = dinheiroXml(ipi, "vIPI");
            it.pIPI = dinheiroXml(ipi, "pIPI");
        }
        it.infAdProd = f->valor({"infAdProd"});
        n.itens << it;
    }

    if (const NoXml* t = inf->caminho({"total", "ICMSTot"})) {
        n.vBC = dinheiroXml(t, "vBC");
        n.vICMS = dinheiroXml(t, "vICMS");
        n.vBCST = dinheiroXml(t, "vBCST");
        n.vST = dinheiroXml(t, "vST");
        n.vProd = dinheiroXml(t, "vProd");
        n.vFrete = dinheiroXml(t, "vFrete");
        n.vSeg = dinheiroXml(t, "vSeg");
        n.vDesc = dinheiroXml(t, "vDesc");
        n.vII = dinheiroXml(t, "vII");
        n.vIPI = dinheiroXml(t, "vIPI");
        n.vPIS = dinheiroXml(t, "vPIS");
        n.vCOFINS = dinheiroXml(t, "vCOFINS");
        n.vOutro = dinheiroXml(t, "vOutro");
        n.vNF = dinheiroXml(t, "vNF");
        n.vTotTrib = dinheiroXml(t, "vTotTrib");
    }

    if (const NoXml* tr = inf->filho(QStringLiteral("transp"))) {
        n.modFrete = tr->valor({"modFrete"});
        if (const NoXml* ta = tr->filho(QStringLiteral("transporta"))) {
            n.transportadora = parte(ta, "-");
            n.transportadora.endereco.xLgr = ta->valor({"xEnder"});
            n.transportadora.endereco.xMun = ta->valor({"xMun"});
            n.transportadora.endereco.UF = ta->valor({"UF"});
        }
        if (const NoXml* v = tr->filho(QStringLiteral("vol"))) {
            n.qVol = v->valor({"qVol"});
            n.esp = v->valor({"esp"});
            n.marca = v->valor({"marca"});
            n.nVol = v->valor({"nVol"});
            n.pesoL = dinheiroXml(v, "pesoL");
            n.pesoB = dinheiroXml(v, "pesoB");
        }
    }
    if (const NoXml* c = inf->filho(QStringLiteral("cobr"))) {
        for (const auto& d : c->filhos) {
            if (d->nome != QLatin1String("dup")) continue;
            n.duplicatas << DuplicataNFeXml{d->valor({"nDup"}),
                                            QDate::fromString(d->valor({"dVenc"}), Qt::ISODate),
                                            dinheiroXml(d.get(), "vDup")};
        }
    }
    n.infCpl = inf->valor({"infAdic", "infCpl"});
    n.infAdFisco = inf->valor({"infAdic", "infAdFisco"});

    if (const NoXml* prot = raiz->busca(QStringLiteral("infProt"))) {
        n.nProt = prot->valor({"nProt"});
        n.cStat = prot->valor({"cStat"});
        n.xMotivo = prot->valor({"xMotivo"});
        n.dhRecbto = dataHoraXml(prot->valor({"dhRecbto"}));
    }
    return n;
}

NFeXml LeArquivoNFeXml(const QString& caminho) {
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        throw ErroLeituraNFe(QStringLiteral("Não foi possível abrir o arquivo ") + caminho);
    if (f.size() > TamanhoMaximo)
        throw ErroLeituraNFe(QStringLiteral("Arquivo XML grande demais para uma NF-e."));
    return LeNFeXml(f.readAll());
}
