#include "AssinaturaNFe.h"
#include "xmlsec/AssinaturaXmlSec.h"

#include <QDateTime>
#include <QFileInfo>
#include <dlfcn.h>

namespace {

const ImplementacaoAssinaturaNFe* ligada = nullptr;

struct Carregada {
    const ImplementacaoAssinaturaNFe* implementacao = nullptr;
    QString erro;
};

// The module beside the executable, loaded once; it stays loaded.
Carregada carregaModulo() {
    Carregada c;
    const QString pasta = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    const QString arquivo = pasta + QLatin1Char('/') + QStringLiteral(IVELO_MODULO_ASSINATURA);
    void* h = dlopen(QFile::encodeName(arquivo).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!h) {
        c.erro = QStringLiteral("o módulo %1 não pôde ser carregado: %2")
                         .arg(arquivo, QString::fromLocal8Bit(dlerror()));
        return c;
    }
    using Entrada = const ImplementacaoAssinaturaNFe* (*)();
    auto entrada = reinterpret_cast<Entrada>(dlsym(h, "ivelo_assinatura_nfe"));
    const ImplementacaoAssinaturaNFe* i = entrada ? entrada() : nullptr;
    if (!i || i->versao != ImplementacaoAssinaturaNFe::VersaoAtual) {
        c.erro = QStringLiteral("o módulo %1 não é desta versão do programa").arg(arquivo);
        return c;
    }
    c.implementacao = i;
    return c;
}

const Carregada& implementacao() {
    static const Carregada c = [] {
        if (ligada) return Carregada{ligada, {}};
        return carregaModulo();
    }();
    return c;
}

} // namespace

void LigaAssinaturaNFe(const ImplementacaoAssinaturaNFe* i) { ligada = i; }

bool IniciaSegurancaXml() {
    const Carregada& c = implementacao();
    return c.implementacao && c.implementacao->inicia();
}

VerificacaoNFe VerificaNFe(const QByteArray& xml, const QString& confianca,
                           const QString& confiancaAutorizador) {
    auto recusada = [](const QString& motivo) {
        VerificacaoNFe r;
        r.motivo = motivo;
        return r;
    };
    const Carregada& c = implementacao();
    if (!c.implementacao)
        return recusada(QStringLiteral("Não foi possível verificar a assinatura da nota (%1).")
                                .arg(c.erro));
    AssinaturaVerificada a;
    c.implementacao->verifica(xml, confianca, confiancaAutorizador, a);
    if (!a.valida) {
        VerificacaoNFe r = recusada(a.motivo);
        r.ilegivel = a.ilegivel;
        return r;
    }
    VerificacaoNFe v;
    try {
        v.nota = LeNFeXml(a.infNFe);
    } catch (const std::exception& e) {
        // The signed note itself holds what the layout does not allow: say what.
        return recusada(QStringLiteral("O arquivo não é uma NF-e válida: ") +
                        ivelo::exceptionMessage(e));
    }
    v.nota.nProt = a.nProt;
    v.nota.cStat = a.cStat;
    v.nota.xMotivo = a.xMotivo;
    const QDateTime recebido = QDateTime::fromString(a.dhRecbto, Qt::ISODate);
    v.nota.dhRecbto =
            recebido.isValid() ? QDateTime(recebido.date(), recebido.time()) : QDateTime();
    v.valida = true;
    v.cadeiaVerificada = a.cadeiaVerificada;
    v.protocoloVerificado = a.protocoloVerificado;
    return v;
}
