/*
 * Fixes the order of an option's record, identification before value, while the virtual StoreValue
 * and WriteState let each kind supply the value's form.
 */
#include "ide/projectmanager/engine/options/COHOption.h"

#include "ide/projectmanager/engine/options/CGuByteStream.h"
#include "ide/projectmanager/engine/options/COHOptionDescriptor.h"

void COHOption::Store(CGuByteStream& stream, uint16_t index) const
{
    stream.WriteUInt16(index);
    StoreValue(stream);
}

void COHOption::WriteXml(PxXmlNode node) const
{
    node.AddValue("name", GetDescriptor()->GetName());
    GetDescriptor()->WriteInfoXml(node);
    WriteState(node);
}
