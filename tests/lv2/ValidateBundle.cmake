# Runs sord_validate over BUNDLE's TTL files together with the LV2 schemas that lv2-dev installs
# (/usr/lib/lv2/*.lv2 holds them, beside any plug-ins installed there, which are left out).
file(GLOB bundle_files ${BUNDLE}/*.ttl)
set(schemas)
foreach(schema atom buf-size core data-access dynmanifest event instance-access log midi morph options
        parameters patch port-groups port-props presets resize-port schemas state time ui units
        uri-map urid worker)
  file(GLOB schema_files /usr/lib/lv2/${schema}.lv2/*.ttl)
  list(APPEND schemas ${schema_files})
endforeach()
if(NOT bundle_files OR NOT schemas)
  message(FATAL_ERROR "no TTL in ${BUNDLE} or no LV2 schemas in /usr/lib/lv2 (lv2-dev)")
endif()
execute_process(COMMAND sord_validate ${schemas} ${bundle_files}
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT "${out}${err}" MATCHES "Found 0 errors")
  message(FATAL_ERROR "sord_validate:\n${out}${err}")
endif()
