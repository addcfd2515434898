// The program's own XML library: element tree and writer, lenient parser
// for status pages, and the envelope of the documents sent to web scripts.
#pragma once

#include "foundation/xml_document.h"
#include "foundation/xml_envelope.h"
#include "foundation/xml_parser.h"
#include "foundation/xml_tag.h"
