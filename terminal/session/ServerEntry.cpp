/*
 * Copies one server entry field by field, leaving its default flag alone.
 */
#include "ServerEntry.h"

void ServerEntry::CopyFrom(const ServerEntry& other) {
  m_strName = other.m_strName;
  m_strAddress = other.m_strAddress;
  m_strProtocol = other.m_strProtocol;
  m_nPort = other.m_nPort;
}
