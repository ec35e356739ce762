# Makes the plug-in's class table and registration scripts from the table of classes
# (modelbridge/server/classtable.cmake), when CMake configures, so both lanes and the
# Windows build's resources use the same files without a program run at build time:
#   <out>/include/kf/model/classtable.inc  the C++ rows of kClassTable and the identifiers
#   <out>/rgs/<class>.rgs                  each class's registration script
#   <out>/rgs/registrationscripts.rc       the REGISTRY resource lines, 10000 + position
# Files whose text is unchanged are not rewritten, so a new configure rebuilds nothing.
#
# kf_model_generate_classes(<table file> <out>) sets KF_MODEL_CLASSES_INCLUDE (the include
# folder), KF_MODEL_SCRIPTS_DIR and KF_MODEL_SCRIPTS (the scripts and the resource lines).

set(_kf_model_kinds Service Callback EditorFactory DockableFactory EditorControl ViewControl)

# One row of the table; the rows land in the scope that includes the table file.
function(kf_model_class name xx kind)
  cmake_parse_arguments(PARSE_ARGV 3 ARG "" "THREADING;VIEW;FILE_TYPE" "VALUES;SETTINGS")
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "kf_model_class(${name}): unknown arguments ${ARG_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT kind IN_LIST _kf_model_kinds)
    message(FATAL_ERROR "kf_model_class(${name}): kind ${kind} is not one of ${_kf_model_kinds}")
  endif()
  if(NOT xx MATCHES "^[0-9A-F][0-9A-F]$")
    message(FATAL_ERROR "kf_model_class(${name}): ${xx} is not two upper-case hex digits")
  endif()
  if(name IN_LIST _kf_names OR xx IN_LIST _kf_ids)
    message(FATAL_ERROR "kf_model_class(${name}): name or class id ${xx} declared twice")
  endif()
  if((ARG_VIEW AND NOT kind MATCHES "Factory$") OR (ARG_FILE_TYPE AND NOT kind STREQUAL
      "EditorControl") OR (ARG_SETTINGS AND NOT kind STREQUAL "Service"))
    message(FATAL_ERROR "kf_model_class(${name}): VIEW is for factories, FILE_TYPE for "
      "editor controls, SETTINGS for the service")
  endif()
  if(kind STREQUAL "Service")
    if(_kf_service)
      message(FATAL_ERROR "kf_model_class(${name}): ${_kf_service} is the service already")
    endif()
    set(_kf_service ${name} PARENT_SCOPE)
  endif()
  if(NOT ARG_THREADING)
    set(ARG_THREADING "${KF_MODEL_THREADING}")
  endif()
  list(APPEND _kf_names ${name})
  list(APPEND _kf_ids ${xx})
  set(XX ${xx})
  set(KIND ${kind})
  set(_kf_names "${_kf_names}" PARENT_SCOPE)
  set(_kf_ids "${_kf_ids}" PARENT_SCOPE)
  foreach(field XX KIND ARG_THREADING ARG_VIEW ARG_FILE_TYPE ARG_VALUES ARG_SETTINGS)
    string(REPLACE "ARG_" "" short ${field})
    set(_kf_${name}_${short} "${${field}}" PARENT_SCOPE)
  endforeach()
endfunction()

# "<line>", then the body one tab deeper between braces: a key with its values and subkeys.
function(_kf_rgs_key out line body)
  string(REGEX REPLACE "([^\n]*\n)" "\t\\1" body "${body}")
  set(${out} "${line}\n{\n${body}}\n" PARENT_SCOPE)
endfunction()

# The body inside the keys named after it, the first outermost.
function(_kf_rgs_path out body)
  set(keys ${ARGN})
  list(REVERSE keys)
  foreach(key IN LISTS keys)
    _kf_rgs_key(body "${key}" "${body}")
  endforeach()
  set(${out} "${body}" PARENT_SCOPE)
endfunction()

# One "val <value>" line for each value.
function(_kf_rgs_values out)
  set(text "")
  foreach(value IN LISTS ARGN)
    string(APPEND text "val ${value}\n")
  endforeach()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The registration script of one class (see classtable.cmake for the rows' fields).
function(_kf_rgs_script out name)
  set(kind "${_kf_${name}_KIND}")
  set(clsid "${KF_MODEL_CLASS_ID_HEAD}${_kf_${name}_XX}${KF_MODEL_CLASS_ID_TAIL}")
  set(progid "${KF_MODEL_PROGID_PREFIX}.${name}")
  set(versioned "${progid}.${KF_MODEL_PROGID_VERSION}")
  set(description "${name} Class")
  set(control FALSE)
  if(kind MATCHES "Control$")
    set(control TRUE)
  endif()

  set(body "CLSID = s '${clsid}'\n")
  if(kind STREQUAL "Service")
    string(APPEND body "val SRVCID = s '${KF_MODEL_SERVICE_ID}'\n")
  endif()
  _kf_rgs_key(classes "${versioned} = s '${description}'" "${body}")
  _kf_rgs_key(key "${progid} = s '${description}'"
    "CLSID = s '${clsid}'\nCurVer = s '${versioned}'\n")
  string(APPEND classes "${key}")

  set(body "ProgID = s '${versioned}'\nVersionIndependentProgID = s '${progid}'\n")
  string(APPEND body "ForceRemove 'Programmable'\n")
  _kf_rgs_key(key "InprocServer32 = s '%MODULE%'"
    "val ThreadingModel = s '${_kf_${name}_THREADING}'\n")
  string(APPEND body "${key}")
  if(control)
    string(APPEND body "ForceRemove 'Control'\nForceRemove 'Insertable'\n"
      "ForceRemove 'ToolboxBitmap32' = s '%MODULE%, 1'\n")
    # Recompose on resize, can't link inside, inside-out, activate when visible, set
    # client site first.
    _kf_rgs_key(key "'MiscStatus' = s '0'" "'1' = s '131473'\n")
    string(APPEND body "${key}")
  endif()
  string(APPEND body "'TypeLib' = s '${KF_MODEL_TYPE_LIBRARY_ID}'\n")
  if(control)
    string(APPEND body "'Version' = s '10.0'\n")
  endif()
  _kf_rgs_path(key "${body}" "NoRemove CLSID" "ForceRemove ${clsid} = s '${description}'")
  string(APPEND classes "${key}")
  _kf_rgs_key(script "HKCR" "${classes}")

  # The host framework's keys: its services find the plug-in, its views and file types here.
  set(host "NoRemove Software" "NoRemove Tevron" "NoRemove Kestrelforge" "NoRemove '10.0'"
    "NoRemove KFPlugins")
  if(kind STREQUAL "Service")
    _kf_rgs_values(values "Type = s 'user'" "Name = s '${KF_MODEL_PLUGIN_NAME}'" "State = d 0"
      "SRVCID = s '${KF_MODEL_SERVICE_ID}'")
    _kf_rgs_path(key "${values}" HKLM ${host} "NoRemove Services"
      "ForceRemove ${progid} = s '${clsid}'")
    string(APPEND script "${key}")
    _kf_rgs_values(values ${_kf_${name}_SETTINGS})
    _kf_rgs_path(key "${values}" HKCU ${host} "'${KF_MODEL_PLUGIN_NAME}'")
    string(APPEND script "${key}")
  endif()
  if(_kf_${name}_VIEW)
    string(TOLOWER "${kind}" type)
    string(REPLACE "factory" "" type "${type}")
    _kf_rgs_values(values ${_kf_${name}_VALUES} "Type = s '${type}'"
      "PluginService = s '${KF_MODEL_PROGID_PREFIX}.${_kf_service}'")
    _kf_rgs_path(key "${values}" HKLM ${host} "NoRemove Services"
      "NoRemove KFGenericPlugin.KFPViewService" "ForceRemove ${_kf_${name}_VIEW} = s '${clsid}'")
    string(APPEND script "${key}")
  endif()
  if(_kf_${name}_FILE_TYPE)
    _kf_rgs_values(values ${_kf_${name}_VALUES})
    _kf_rgs_path(key "${values}" HKLM ${host} "NoRemove Services"
      "NoRemove KFGenericPlugin.KFPFileTypeService" "NoRemove 'File Types'"
      "'${_kf_${name}_FILE_TYPE}'")
    string(APPEND script "${key}")
  endif()
  set(${out} "${script}" PARENT_SCOPE)
endfunction()

# Writes the file unless it holds that text already.
function(_kf_write path text)
  file(CONFIGURE OUTPUT "${path}" CONTENT "${text}" @ONLY)
endfunction()

function(kf_model_generate_classes table out)
  set(_kf_names "")
  set(_kf_ids "")
  set(_kf_service "")
  include("${table}")
  if(NOT _kf_service)
    message(FATAL_ERROR "${table}: no class of kind Service")
  endif()

  list(LENGTH _kf_names count)
  set(rows "")
  set(resources "")
  set(scripts "")
  set(resource 10000)
  foreach(name IN LISTS _kf_names)
    string(APPEND rows "    {u\"${name}\", 0x${_kf_${name}_XX}, ${resource}, "
      "ClassKind::${_kf_${name}_KIND}},\n")
    _kf_rgs_script(script ${name})
    _kf_write("${out}/rgs/${name}.rgs" "${script}")
    list(APPEND scripts "${out}/rgs/${name}.rgs")
    string(APPEND resources "${resource} REGISTRY \"${out}/rgs/${name}.rgs\"\n")
    math(EXPR resource "${resource} + 1")
  endforeach()

  _kf_write("${out}/rgs/registrationscripts.rc" "// Made from ${table}.\n${resources}")
  string(CONCAT text
    "// Made from ${table}; included by kf/model/classtable.h.\n"
    "inline constexpr std::array<ClassEntry, ${count}> kClassTable{{\n${rows}}};\n\n"
    "inline constexpr std::u16string_view kTypeLibraryId = u\"${KF_MODEL_TYPE_LIBRARY_ID}\";\n"
    "inline constexpr std::u16string_view kServiceId = u\"${KF_MODEL_SERVICE_ID}\";\n"
    "inline constexpr std::u16string_view kProgIdPrefix = u\"${KF_MODEL_PROGID_PREFIX}.\";\n"
    "inline constexpr std::u16string_view kProgIdVersion = u\"${KF_MODEL_PROGID_VERSION}\";\n"
    "inline constexpr std::u16string_view kClassIdHead = u\"${KF_MODEL_CLASS_ID_HEAD}\";\n"
    "inline constexpr std::u16string_view kClassIdTail = u\"${KF_MODEL_CLASS_ID_TAIL}\";\n")
  _kf_write("${out}/include/kf/model/classtable.inc" "${text}")

  set(KF_MODEL_CLASSES_INCLUDE "${out}/include" PARENT_SCOPE)
  set(KF_MODEL_SCRIPTS_DIR "${out}/rgs" PARENT_SCOPE)
  set(KF_MODEL_SCRIPTS ${scripts} "${out}/rgs/registrationscripts.rc" PARENT_SCOPE)
endfunction()
