// PDF documents built with qpdf the way other programs store their images: image streams whose
// data is kept exactly as given (with the filter it claims), forms, shared images, and object
// streams when asked for.
#pragma once

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <filesystem>
#include <string>
#include <vector>

namespace pdftest {

// A document under construction: image streams with their data stored as given.
class DocumentBuilder {
public:
    DocumentBuilder() { pdf_.emptyPDF(); }

    QPDFObjectHandle Image(int width, int height, const std::string& keys, const std::string& data,
                           const std::string& filter = "null",
                           const std::string& parameters = "null") {
        QPDFObjectHandle stream = QPDFObjectHandle::newStream(&pdf_);
        stream.replaceStreamData(data, QPDFObjectHandle::parse(filter),
                                 QPDFObjectHandle::parse(parameters));
        QPDFObjectHandle dictionary = stream.getDict();
        QPDFObjectHandle extra = QPDFObjectHandle::parse(
            "<< /Type /XObject /Subtype /Image /Width " + std::to_string(width) + " /Height " +
            std::to_string(height) + " " + keys + " >>");
        for (const std::string& key : extra.getKeys())
            dictionary.replaceKey(key, extra.getKey(key));
        return stream;
    }

    // A form that shows the image.
    QPDFObjectHandle Form(QPDFObjectHandle image) {
        QPDFObjectHandle form = QPDFObjectHandle::newStream(&pdf_, "q 10 0 0 10 0 0 cm /I Do Q");
        QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
        QPDFObjectHandle xobjects = QPDFObjectHandle::newDictionary();
        xobjects.replaceKey("/I", image);
        resources.replaceKey("/XObject", xobjects);
        QPDFObjectHandle dictionary = form.getDict();
        dictionary.replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
        dictionary.replaceKey("/Subtype", QPDFObjectHandle::newName("/Form"));
        dictionary.replaceKey("/BBox", QPDFObjectHandle::parse("[0 0 10 10]"));
        dictionary.replaceKey("/Resources", resources);
        return form;
    }

    void Page(const std::vector<QPDFObjectHandle>& xobjects) {
        QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
        QPDFObjectHandle dictionary = QPDFObjectHandle::newDictionary();
        std::string content;
        for (size_t i = 0; i < xobjects.size(); ++i) {
            const std::string name = "/X" + std::to_string(i);
            dictionary.replaceKey(name, xobjects[i]);
            content += "q 100 0 0 100 0 0 cm " + name + " Do Q\n";
        }
        resources.replaceKey("/XObject", dictionary);
        QPDFObjectHandle page =
            QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 200 200] >>");
        page.replaceKey("/Resources", resources);
        page.replaceKey("/Contents", QPDFObjectHandle::newStream(&pdf_, content));
        QPDFPageDocumentHelper(pdf_).addPage(QPDFPageObjectHelper(pdf_.makeIndirectObject(page)),
                                             false);
    }

    // A page drawn by the content given, with no resources (inline images need none).
    void PageOfContent(const std::string& content) {
        QPDFObjectHandle page =
            QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 200 200] >>");
        page.replaceKey("/Resources", QPDFObjectHandle::newDictionary());
        page.replaceKey("/Contents", QPDFObjectHandle::newStream(&pdf_, content));
        QPDFPageDocumentHelper(pdf_).addPage(QPDFPageObjectHelper(pdf_.makeIndirectObject(page)),
                                             false);
    }

    // Writes the document; streams without a filter get Flate, the others stay as stored.
    void Save(const std::filesystem::path& path, bool objectStreams = false) {
        const std::string name = path.string();  // the writer keeps the pointer
        QPDFWriter writer(pdf_, name.c_str());
        writer.setCompressStreams(true);
        writer.setDecodeLevel(qpdf_dl_none);
        if (objectStreams) writer.setObjectStreamMode(qpdf_o_generate);
        writer.write();
    }

private:
    QPDF pdf_;
};

}  // namespace pdftest
